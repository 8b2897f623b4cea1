// Writes one of the memory bench's workbooks (bench/memory_bench.sh runs it):
//
//   veskaro_memory_cases CASE FILE KEYWORD
//
// CASE is one of
//   repeated-fat        2 GiB sparse .xls whose FAT sector list repeats one sector ~4M times
//   long-strings        .xlsb, 10,666 shared strings of 32,767 CJK characters, each in a cell
//   empty-strings-xls   .xls, 7,999,999 empty shared strings and the keyword: 8M strings
//   empty-strings-xlsb  .xlsb, the same table
// Every case plants KEYWORD once: repeated-fat in a cell of its one sheet, the
// others as the last shared string, shown in a cell.
// The file is written under a temporary name and renamed, so a stopped run leaves
// no half file to be taken for a whole one.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "bench/memory_cases/cases.h"

namespace {

using veskaro::bench::WriteError;
using Writer = std::function<WriteError(const std::filesystem::path&, const std::string&)>;

const std::map<std::string, Writer>& writers() {
    using namespace veskaro::bench;
    static const std::map<std::string, Writer> table = {
        {"repeated-fat", [](auto& p, auto& k) { return writeRepeatedFatXls(p, k, 2ull << 30, 4'194'000); }},
        {"long-strings", [](auto& p, auto& k) { return writeLongStringsXlsb(p, k, 10'666, 32'767); }},
        {"empty-strings-xls", [](auto& p, auto& k) { return writeEmptyStringsXls(p, k, 7'999'999); }},
        {"empty-strings-xlsb", [](auto& p, auto& k) { return writeEmptyStringsXlsb(p, k, 7'999'999); }},
    };
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || !writers().contains(argv[1])) {
        std::fprintf(stderr, "usage: %s CASE FILE KEYWORD\nCASE:", argv[0]);
        for (const auto& [name, writer] : writers()) std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const std::filesystem::path file = argv[2];
    std::filesystem::path partial = file;
    partial += ".partial";
    if (WriteError error = writers().at(argv[1])(partial, argv[3]); !error.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot rename %s: %s\n", argv[0], partial.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
