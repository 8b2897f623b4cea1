// veskaro-indexd: keeps the team index of a share in PostgreSQL. Each pass walks
// the roots with the search's own engine, examines new and changed workbooks and
// writes their texts, and takes out those gone; then it waits for the interval or
// a change under the roots. Logs go to standard error with the journal's "<N>"
// priority prefixes; SIGTERM ends it once the batch under way is written.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "indexd/indexd_options.h"
#include "indexd/share_watch.h"
#include "team/share_indexer.h"
#include "team/team_schema.h"
#include "version/version_line.h"
#include "worker/worker_thread.h"

using namespace veskaro;

namespace {

std::atomic<bool> g_stop{false};
std::atomic<std::atomic<bool>*> g_terminate{nullptr};

extern "C" void onStop(int) {
    g_stop.store(true);
    if (std::atomic<bool>* t = g_terminate.load()) t->store(true, std::memory_order_relaxed);
}

void log(team::Priority priority, const std::string& line) {
    std::string text = "<" + std::to_string(static_cast<int>(priority)) + ">" + line + "\n";
    // One write a line, so lines of the writing thread and the pass never mix.
    const ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

// Counts what the walk met that no desktop search will find either.
class PassSink final : public worker::SearchSink {
public:
    void openError(const worker::Unsearched& /*what*/) override { ++unopened; }
    int unopened = 0;
};

std::string joined(const std::vector<std::string>& roots) {
    std::string out;
    for (const auto& r : roots) out += (out.empty() ? "" : ", ") + r;
    return out;
}

// One walk of the roots; false when the store could not be written at all.
void pass(const indexd::IndexdOptions& options, team::ShareIndexer& store) {
    worker::SearchRequest request;
    request.memoList = options.roots;
    // Sheet names alone are compared, with a keyword no name holds: every workbook
    // is opened, and its record made whole from what the comparison left unread.
    request.searchWords = {std::string("\x01\x02veskaro-indexd")};
    request.chkText = false;
    request.chkSheetname = true;
    request.chkFilename = false;
    request.jobs = options.jobs;
    const auto started = std::chrono::steady_clock::now();
    PassSink sink;
    worker::TWorkerThread run(true, request, sink);
    run.setStore(&store);
    g_terminate.store(&run.terminateFlag());
    if (g_stop) run.Terminate();
    run.Start();
    run.WaitFor();
    g_terminate.store(nullptr);
    const team::PassCounts c = store.counts();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[512];
    std::snprintf(line, sizeof line,
                  "pass over %s %s: %d examined, %d unchanged, %d removed, %d not kept, %d not opened, %.1f s",
                  joined(options.roots).c_str(), g_stop ? "stopped" : "done", c.examined, c.unchanged, c.removed,
                  c.notKept, sink.unopened, seconds);
    log(team::Priority::Info, line);
}

int init(const indexd::IndexdOptions& options) {
    team::PgError error;
    team::PgConnection db = team::PgConnection::Connect(options.database, 10, "veskaro-indexd --init", error);
    if (!error) {
        std::vector<std::string> done;
        error = team::InitSchema(db, done);
        for (const std::string& line : done) log(team::Priority::Notice, line);
    }
    if (error) {
        log(team::Priority::Error, "--init: " + error.message);
        return 1;
    }
    log(team::Priority::Notice, "the team index's schema is version " + std::to_string(team::kSchemaVersion));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const indexd::Parsed parsed = indexd::ParseIndexdOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(indexd::IndexdUsage(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::fputs(version::VersionText("veskaro-indexd").c_str(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "veskaro-indexd: %s\n%s", parsed.error.c_str(), indexd::IndexdUsage());
        return 2;
    }
    const indexd::IndexdOptions& options = *parsed.options;
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);
    std::signal(SIGPIPE, SIG_IGN);
    if (options.init) return init(options);

    team::ShareIndexer store(options.database, log, [] { return g_stop.load(); });
    if (!store.start()) return g_stop ? 0 : 1;
    log(team::Priority::Notice, "indexing " + joined(options.roots));
    indexd::ShareWatch watch([](const std::string& line) { log(team::Priority::Warning, line); });
    while (!g_stop) {
        pass(options, store);
        if (options.once || g_stop) break;
        if (options.watch) watch.watchTrees(options.roots);
        watch.wait(options.intervalSeconds, g_stop);
    }
    log(team::Priority::Notice, "stopped");
    return 0;
}
