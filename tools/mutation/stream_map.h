#pragma once
// What the judge knows of one mutated stream or part: its records, where the
// keyword's encoded bytes lie, and the fields that frame the keyword's text, whose
// change alters the content itself (a string's length, the cell pointing at it, the
// record holding it) rather than damaging the file around it.
#include <cstdint>
#include <string>
#include <vector>

#include "byte_edit.h"

namespace mutation {

struct Record {
    std::size_t offset = 0;
    std::size_t headerSize = 0;  // type and length fields
    std::uint32_t type = 0;
    std::size_t length = 0;      // payload bytes, as the header says
    std::size_t payload() const { return offset + headerSize; }
    std::size_t end() const { return payload() + length; }
};

struct StreamMap {
    std::vector<Record> records;
    std::vector<Range> keywordBytes;
    std::vector<Range> contentFrame;
    // Whole records whose deletion or duplication renumbers the keyword's item (the
    // shared-string items up to it): the cells then point at other texts, a change
    // of content rather than damage.
    std::vector<Range> itemOrder;
};

// Every place where one of `encodings` occurs in `bytes`.
std::vector<Range> findAll(const Bytes& bytes, const std::vector<Bytes>& encodings);

// The record whose header or payload holds `offset`; null past the last one.
const Record* recordAt(const std::vector<Record>& records, std::size_t offset);

}  // namespace mutation
