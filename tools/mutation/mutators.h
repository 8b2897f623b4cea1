#pragma once
// The damage a mutant carries, drawn from a seeded generator: bit flips, length and
// count fields set to zero, small or huge values, record types changed, records
// deleted or duplicated, chunks repeated, the tail cut off; for a compound file also
// its header, FAT and directory fields.
#include <cstdint>
#include <random>
#include <string>

#include "compound_writer.h"
#include "stream_map.h"

namespace mutation {

using Rng = std::mt19937_64;

enum class RecordFormat { Biff, Biff12 };

struct Mutation {
    std::vector<Edit> edits;
    std::string kind;         // the operation and the record it hit, to group mutants by
    std::string description;  // with offsets and values, to read one mutant
    bool wholeRecord = false;  // a whole record deleted or duplicated
};

Mutation mutateRecords(const Bytes& part, const std::vector<Record>& records, RecordFormat format, Rng& rng);
Mutation mutateContainer(const CompoundLayout& layout, Rng& rng);

}  // namespace mutation
