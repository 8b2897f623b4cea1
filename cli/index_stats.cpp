/*
 * Opens the stores a search can draw on, as the options say, and prints the --stats lines once it
 * is over. Both open functions turn options into a settings object and hand the index a callback
 * that prefixes its messages and sends them through WriteMessageLine. The stats functions read
 * counters from the index and times from the sink, so they belong after the worker has ended.
 * Every time is measured from the caller's `started`.
 */
#include "cli/index_stats.h"

#include <filesystem>
#include <string>

#include "cli/message_line.h"

namespace veskaro::cli {

namespace {

std::string seconds(std::chrono::steady_clock::duration d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", std::chrono::duration<double>(d).count());
    return text;
}

// A search without hits has no first row time, so the text says so instead of showing a zero that
// would read as an instant hit.
std::string firstRowText(const CliSink& sink, std::chrono::steady_clock::time_point started) {
    const auto first = sink.firstRowAt();
    return first ? seconds(*first - started) : std::string("no row");
}

}  // namespace

std::unique_ptr<index::LocalIndex> OpenLocalIndex(const CliOptions& options) {
    index::IndexSettings settings;
    if (!options.indexDir.empty()) {
        // With the error code overload a failure does not throw; the folder is then kept as it was
        // typed.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(options.indexDir, ec);
        settings.folder = ec ? options.indexDir : absolute.lexically_normal().string();
        while (settings.folder.size() > 1 && settings.folder.back() == '/') settings.folder.pop_back();
    }
    // MiB to bytes: 512 becomes 536870912. Zero or less leaves the default of the settings in
    // place.
    if (options.indexMaxMiB > 0) settings.maxBytes = options.indexMaxMiB << 20;
    return std::make_unique<index::LocalIndex>(settings, [](const std::string& line) {
        WriteMessageLine(stderr, "veskaro-grep: index: " + line);
    });
}

// Also returns null, with `error` set, when the connection string carries a password; this is
// checked before any root is parsed.
std::unique_ptr<team::TeamIndex> OpenTeamIndex(const CliOptions& options, worker::BookStore* behind,
                                               std::string& error) {
    team::TeamSettings settings;
    if (team::ConnInfoHasPassword(options.server)) {
        error = "--server: the password belongs in ~/.pgpass or PGPASSWORD, not in the connection string";
        return nullptr;
    }
    settings.server = options.server;
    // Each pair is parsed on its own so that the error can quote the one at fault. A value that
    // yields no pair at all counts as refused too, even if the parser listed nothing.
    for (const std::string& pair : options.serverRoots) {
        std::vector<std::string> refused;
        const team::RootMap one = team::RootMap::Parse(pair, &refused);
        if (!refused.empty() || one.empty()) {
            error = "--server-root needs SERVER_FOLDER=FOLDER, both absolute: " + pair;
            return nullptr;
        }
        for (const team::RootPair& p : one.pairs()) settings.roots.add(p);
    }
    return std::make_unique<team::TeamIndex>(settings, behind, [](const std::string& line) {
        WriteMessageLine(stderr, "veskaro-grep: team index: " + line);
    });
}

void WriteTeamStats(std::FILE* err, const team::TeamIndex& index) {
    const team::TeamStats s = index.stats();
    WriteMessageLine(err, "veskaro-grep: stats: " + index.freshness());
    // The counts are printed only if the server was asked; the freshness line comes out either
    // way.
    if (s.asked)
        std::fprintf(err,
                     "veskaro-grep: stats: team index: passed over %d, proposed and read %d, not known to the "
                     "server %d\n",
                     s.passedOver, s.proposed, s.notKnown);
}

// `lastRow` is the moment the search ended, taken by the caller before the index is flushed; the
// time of the last row written comes from the sink. "search" therefore leaves out the flush, while
// "total" includes it.
void WriteIndexStats(std::FILE* err, const index::LocalIndex& index, const CliSink& sink,
                     std::chrono::steady_clock::time_point started, std::chrono::steady_clock::time_point lastRow) {
    const index::IndexStats s = index.stats();
    const auto now = std::chrono::steady_clock::now();
    std::fprintf(err,
                 "veskaro-grep: stats: workbooks from the index %d, examined %d, refreshed %d, removed %d, "
                 "not kept yet %d\n",
                 s.fromIndex, s.examined, s.refreshed, s.removed, s.notKept);
    // Bytes to MiB in floating point, so 1572864 shows as 1.5.
    std::fprintf(err, "veskaro-grep: stats: index %.1f MiB%s\n", static_cast<double>(s.bytes) / (1 << 20),
                 index.usable() ? "" : " (off)");
    const auto last = sink.lastRowAt();
    std::fprintf(err, "veskaro-grep: stats: first row %s, last row %s, search %s, total %s%s\n",
                 firstRowText(sink, started).c_str(), last ? seconds(*last - started).c_str() : "no row",
                 seconds(lastRow - started).c_str(), seconds(now - started).c_str(),
                 index.usable() ? " (index written)" : "");
}

void WriteRunTimes(std::FILE* err, const CliSink& sink, std::chrono::steady_clock::time_point started) {
    const auto now = std::chrono::steady_clock::now();
    std::fprintf(err, "veskaro-grep: stats: no index; first row %s, total %s\n", firstRowText(sink, started).c_str(),
                 seconds(now - started).c_str());
}

}  // namespace veskaro::cli
