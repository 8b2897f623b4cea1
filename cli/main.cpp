// veskaro-grep: the search engine from the command line.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "automation/zip/zip_archive.h"
#include "cli/cli_sink.h"
#include "rules/language_table.h"
#include "rules/request_check.h"
#include "rules/split_words.h"
#include "text/text_units.h"
#include "version/version_line.h"
#include "worker/file_system.h"
#include "worker/worker_thread.h"

namespace {

std::atomic<bool>* g_terminate = nullptr;
volatile std::sig_atomic_t g_signal = 0;

extern "C" void onInterrupt(int signal) {
    g_signal = signal;
    if (g_terminate) g_terminate->store(true, std::memory_order_relaxed);
}

// Targets are lines of the target list; a relative one is made absolute so the
// folder column names a place the user can go to.
std::vector<std::string> targetList(const std::vector<std::string>& typed, std::string& memoText) {
    for (std::size_t i = 0; i < typed.size(); ++i) memoText += (i ? "\n" : "") + typed[i];
    std::vector<std::string> targets = veskaro::rules::SplitLines(memoText);
    for (auto& t : targets) {
        if (t.empty()) continue;
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(veskaro::worker::toFsPath(t), ec);
        if (!ec) t = veskaro::worker::fromFsPath(absolute.lexically_normal());
    }
    return targets;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace veskaro;
    veskaro::automation::zip::ZipArchive::settleTimeZone();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = cli::ParseCliOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "veskaro-grep: %s\n\n%s", error.c_str(), cli::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(cli::UsageText(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(version::VersionText("veskaro-grep").c_str(), stdout);
        return 0;
    }

    std::string memoText;
    std::vector<std::string> targets = targetList(options->targets, memoText);
    const auto refusals = rules::RefusalRows(options->text || options->sheetNames || options->fileNames, memoText,
                                             options->keywordText);
    if (!refusals.empty()) {
        const auto& english = rules::LanguageTable(rules::kLangEnglish);
        for (const int row : refusals) std::fprintf(stderr, "%s\n", english[static_cast<std::size_t>(row)].c_str());
        return 2;
    }
    worker::SearchRequest request;
    request.memoList = std::move(targets);
    rules::SplitWords(' ', text::Trim(options->keywordText), &request.searchWords);
    request.keywordBoxText = options->keywordText;
    request.chkText = options->text;
    request.chkSheetname = options->sheetNames;
    request.chkFilename = options->fileNames;
    request.jobs = options->jobs;

    cli::CliSink sink(*options, stdout, stderr, isatty(STDERR_FILENO) != 0);
    worker::TWorkerThread worker(true, std::move(request), sink);
    g_terminate = &worker.terminateFlag();
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    worker.Start();
    worker.WaitFor();
    g_terminate = nullptr;
    sink.finish();
    if (sink.writeError() != 0) {
        std::fprintf(stderr, "veskaro-grep: write error: %s\n", std::strerror(sink.writeError()));
        return 2;
    }
    // An interrupted search is not a complete one, whatever it found: say so as
    // shells expect of a program ended by a signal.
    if (g_signal != 0) return 128 + g_signal;
    return sink.rows() > 0 ? 0 : 1;
}
