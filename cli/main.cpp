// veskaro-grep: the search engine from the command line.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "automation/zip/zip_archive.h"
#include "cli/cli_sink.h"
#include "cli/exit_status.h"
#include "cli/message_line.h"
#include "cli/index_stats.h"
#include "index/local_index.h"
#include "intake/accept_request.h"
#include "intake/language_table.h"
#include "version/version_line.h"
#include "worker/worker_thread.h"

namespace {

// Points at the worker's stop flag only while the worker runs; null tells the handler there is
// nothing to stop.
std::atomic<bool>* g_terminate = nullptr;
volatile std::sig_atomic_t g_signal = 0;

// Runs in signal context, so it only stores: no output, locks or allocation. The worker sees the
// flag and ends, and main then goes through its usual closing steps.
extern "C" void onInterrupt(int signal) {
    g_signal = signal;
    if (g_terminate) g_terminate->store(true, std::memory_order_relaxed);
}

// Bad usage as the grep tools say it: what was wrong, then where to read more.
int usageError(const std::vector<std::string>& messages) {
    for (const std::string& message : messages) veskaro::cli::WriteMessageLine(stderr, "veskaro-grep: " + message);
    std::fputs(veskaro::cli::UsageHint(), stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace veskaro;
    veskaro::automation::zip::ZipArchive::settleTimeZone();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = cli::ParseCliOptions(args, error);
    if (!options) return usageError({error});
    if (options->help) {
        std::fputs(cli::UsageText(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(version::VersionText("veskaro-grep").c_str(), stdout);
        return 0;
    }

    intake::RawRequest raw;
    raw.targetList = options->targets;
    raw.keywordText = options->keywordText;
    raw.text = options->text;
    raw.sheetNames = options->sheetNames;
    raw.fileNames = options->fileNames;
    raw.jobs = options->jobs;
    raw.legacyCodePage = options->legacyCodePage;
    raw.absoluteTargets = true;
    // Nothing has been opened or started yet, so a refused request costs only its messages. Each
    // refusal is a row number in the language table, and all of them are reported together.
    intake::Acceptance accepted = intake::AcceptRequest(raw);
    if (!accepted.accepted()) {
        const auto& english = intake::LanguageTable(intake::kLangEnglish);
        std::vector<std::string> messages;
        for (const int row : accepted.refusals) messages.push_back(english[static_cast<std::size_t>(row)]);
        return usageError(messages);
    }

    // Taken after the options are accepted, so the times cover opening the index but not parsing.
    const auto started = std::chrono::steady_clock::now();
    // A cap on the file size (ulimit -f) must not kill the search: the index's writes
    // then fail, and the index is off for the run.
    std::signal(SIGXFSZ, SIG_IGN);
    cli::CliSink sink(*options, stdout, stderr, isatty(STDERR_FILENO) != 0);
    std::unique_ptr<index::LocalIndex> localIndex;
    if (options->index) localIndex = cli::OpenLocalIndex(*options);
    worker::TWorkerThread worker(true, std::move(accepted.request), sink);
    // An index that could not be used is not given to the worker, yet the object stays alive for
    // its stats line, which then says "(off)".
    worker::BookStore* behind = localIndex && localIndex->usable() ? localIndex.get() : nullptr;
    std::unique_ptr<team::TeamIndex> teamIndex;
    if (!options->server.empty()) {
        std::string error;
        teamIndex = cli::OpenTeamIndex(*options, behind, error);
        if (!teamIndex) return usageError({error});
    }
    // The worker takes one store. With a server that is the team index, which already holds the
    // local one as `behind`; otherwise the local index serves directly. It must be set before
    // Start.
    if (teamIndex) worker.setStore(teamIndex.get());
    else if (behind) worker.setStore(behind);
    // The flag is published before the handlers are installed, so a signal caught by them always
    // finds it.
    g_terminate = &worker.terminateFlag();
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    worker.Start();
    worker.WaitFor();
    // After WaitFor there is nothing left to stop. A later signal is still recorded in g_signal
    // and, until it is read below, changes the exit status.
    g_terminate = nullptr;
    // Rows are flushed before the stats and before writeError() is read, since buffered output may
    // fail only at this point.
    sink.finish();
    if (teamIndex && options->stats) cli::WriteTeamStats(stderr, *teamIndex);
    if (localIndex) {
        // Read before flush(), so that writing the index is not counted as search time.
        const auto lastRow = std::chrono::steady_clock::now();
        localIndex->flush();
        if (options->stats) cli::WriteIndexStats(stderr, *localIndex, sink, started, lastRow);
    } else if (options->stats) {
        cli::WriteRunTimes(stderr, sink, started);
    }
    if (sink.writeError() != 0)
        cli::WriteMessageLine(stderr, std::string("veskaro-grep: write error: ") + std::strerror(sink.writeError()));
    // The status is settled last, from everything the run left behind. An interrupt by SIGINT (2)
    // gives 130 even if rows were found, but a write error gives 2 regardless.
    cli::RunEnd end;
    end.rows = sink.rows();
    end.unsearched = sink.unsearched();
    end.failed = sink.failed();
    end.writeError = sink.writeError();
    end.signal = g_signal;
    return cli::ExitStatus(end);
}
