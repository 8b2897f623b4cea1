#pragma once
// An original from the corpus made ready for mutation: taken apart, put back as the
// base every mutant starts from, and given keywords that the base is found by, with
// the map of each mutable stream or part for each keyword.
#include <optional>
#include <string>
#include <vector>

#include "sandboxed_examination.h"
#include "stream_map.h"
#include "workbook_files.h"

namespace mutation {

struct Original {
    std::string relative;  // to the corpus folder
    bool binary = false;   // .xlsb; otherwise a legacy compound file
    Streams compound;      // legacy: the flat streams
    CompoundLayout base;   // legacy: the base file
    std::vector<NamedStream> members;  // binary: the package's members
    std::vector<std::size_t> mutable_;  // binary: the members mutated (workbook, shared strings, sheets)
    std::vector<std::string> keywords;
    std::vector<std::vector<StreamMap>> maps;  // per keyword: per mutable stream or part
};

// Null with `why` when the file cannot be taken apart, holds no known cell text, or
// its base is not found by any of them.
std::optional<Original> prepareOriginal(const std::string& corpus, const std::string& relative,
                                        const std::vector<std::string>& cellTexts, const std::string& workDir,
                                        const Limits& limits, std::string& why);

// Writes the original with `replacement` in place of its mutable stream or part
// `target`; false with `why` when it cannot.
bool writeVariant(const Original& original, std::size_t target, const Bytes& replacement, const std::string& path,
                  std::string& why);

const Bytes& targetBytes(const Original& original, std::size_t target);
std::string targetName(const Original& original, std::size_t target);

}  // namespace mutation
