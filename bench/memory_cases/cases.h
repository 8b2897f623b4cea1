#pragma once
// Writers of the workbooks the memory bench measures: each one hostile or big in
// one way, with one planted keyword whose finding shows that no text was lost.
#include <cstdint>
#include <filesystem>
#include <string>

namespace veskaro::bench {

// Empty when the file was written, else what went wrong.
using WriteError = std::string;

// A .xls compound file whose header and DIFAT list one FAT sector `fatRepeats`
// times; the file is `fileSize` bytes long, all but its first sectors a hole.
WriteError writeRepeatedFatXls(const std::filesystem::path& path, const std::string& keyword,
                               std::uint64_t fileSize, std::uint32_t fatRepeats);

// A .xls whose shared string table holds `emptyCount` empty strings, then the keyword;
// one cell shows the first empty string, one the keyword.
WriteError writeEmptyStringsXls(const std::filesystem::path& path, const std::string& keyword,
                                std::uint32_t emptyCount);

// The same table in an .xlsb.
WriteError writeEmptyStringsXlsb(const std::filesystem::path& path, const std::string& keyword,
                                 std::uint32_t emptyCount);

// An .xlsb whose shared strings are `count` strings of `length` CJK characters, each
// shown in a cell of its own, then the keyword in the last cell.
WriteError writeLongStringsXlsb(const std::filesystem::path& path, const std::string& keyword,
                                std::uint32_t count, std::uint32_t length);

}  // namespace veskaro::bench
