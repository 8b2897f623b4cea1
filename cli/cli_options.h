#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veskaro::cli {

struct CliOptions {
    bool text = true;
    bool sheetNames = false;
    bool fileNames = false;
    bool json = false;
    bool where = false;  // where each keyword hit, after the row's columns
    bool trace = false;
    bool help = false;
    bool version = false;
    // Each workbook with a hit once, by its path, instead of its rows.
    bool filesWithMatches = false;
    // The workbook's whole path in one field instead of the book and folder columns.
    bool fullPath = false;
    int jobs = 0;  // workbooks examined at once; 0: one per processor core
    // The code page of legacy workbooks that state none; 0: guessed from their texts.
    std::uint16_t legacyCodePage = 0;
    // The local index: on unless --no-index; its folder (empty: the user's cache).
    bool index = true;
    std::string indexDir;
    // The index's cap in MiB; 0: the default.
    std::uint64_t indexMaxMiB = 0;
    // The team index: a libpq connection string or URL (empty: none), and where the
    // server's folders are here ("/srv/share=/mnt/share", each --server-root once).
    std::string server;
    std::vector<std::string> serverRoots;
    // What came from the index, and how long it took, on standard error at the end.
    bool stats = false;
    std::string keywordText;
    std::vector<std::string> targets;  // as typed, one line each
};

// nullopt with `error` set on bad usage: the message after the program's name.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();
// The line after a usage error, pointing at --help as the grep tools do.
const char* UsageHint();

}  // namespace veskaro::cli
