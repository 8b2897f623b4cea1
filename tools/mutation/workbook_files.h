#pragma once
// Taking a workbook apart and putting it back: the flat streams of a legacy
// workbook's compound file, and the members of a binary package (whose binary parts
// are mutated inflated and then zipped again, so damage is not just a CRC error).
#include <optional>
#include <string>
#include <vector>

#include "compound_writer.h"

namespace mutation {

struct Streams {
    std::vector<NamedStream> streams;
    std::size_t workbook = 0;  // the Workbook or Book stream
};

std::optional<Streams> readCompoundStreams(const std::string& path, std::string& why);
std::optional<std::vector<NamedStream>> readZipMembers(const std::string& path, std::string& why);
bool writeZip(const std::vector<NamedStream>& members, const std::string& path, std::string& why);
bool writeBytes(const Bytes& bytes, const std::string& path);

}  // namespace mutation
