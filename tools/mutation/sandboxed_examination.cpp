/*
 * Runs one search in a forked child and turns the way it ends into a verdict. The child limits
 * itself, examines the workbook and writes one line to a pipe: a letter, a tab and the details,
 * with an M in front if memory ran out. The parent reads until the pipe closes or the wall time is
 * over, reaps the child and then weighs timeout, signal and answer in that order.
 */
#include "sandboxed_examination.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <new>

#include "tools/sanitized.h"
#include "worker/book_examination.h"

namespace mutation {

namespace {

// The pipe's write end, set in the child only; at -1 the handler below writes nothing.
int memoryPipe = -1;

// Says "out of memory" before the failure unwinds, in case what follows is an abort.
void onNoMemory() {
    // A bare write needs no memory, which is just what has run out.
    if (memoryPipe >= 0) (void)!write(memoryPipe, "M", 1);
    // With the handler gone, a later failed allocation throws bad_alloc directly instead of coming
    // back here.
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

#ifdef VESKARO_SANITIZED
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    return s;
}

[[noreturn]] void child(int out, const std::string& path, const std::string& keyword, const Limits& limits) {
    const rlim_t cpu = static_cast<rlim_t>(limits.cpuSeconds);
    // The soft limit raises SIGXCPU, which the parent reads as a timeout; the hard limit one
    // second later kills a child that outlives it.
    rlimit cpuLimit{cpu, cpu + 1};
    setrlimit(RLIMIT_CPU, &cpuLimit);
    // An address sanitizer reserves terabytes of shadow address space up front, so
    // under it the bound would refuse every allocation; the sanitizer watches then.
    if (!kAddressSanitizer) {
        // Shifting by 20 turns MiB into bytes: 1024 becomes 1073741824.
        const rlim_t bytes = static_cast<rlim_t>(limits.memoryMiB) << 20;
        rlimit memory{bytes, bytes};
        setrlimit(RLIMIT_AS, &memory);
    }
    memoryPipe = out;
    std::set_new_handler(onNoMemory);

    using namespace veskaro;
    worker::SearchRequest request;
    request.memoList = {path};
    request.searchWords = {keyword};
    request.keywordBoxText = keyword;
    request.jobs = 1;
    auto app = automation::Application::Create();
    app->setVisible(false);
    app->setDisplayAlerts(false);
    app->setFindHints(request.searchWords);
    worker::Examiner examiner(std::move(app));
    const worker::BookOutcome outcome = worker::ExamineBook(request, path, examiner);

    // A hit gives F even if there were problems too. Without one, an open error or unreadable
    // parts give R, and Q is left for the rest; problems alone stay Q but still appear in the
    // details.
    std::string line = outcome.hits.empty() ? "Q" : "F";
    if (outcome.hits.empty() && (outcome.openError || !outcome.unreadable.empty())) line = "R";
    line += "\t";
    for (const auto& p : outcome.problems) line += "problem: " + oneLine(p) + "; ";
    for (const auto& u : outcome.unreadable) line += "unreadable: " + oneLine(u) + "; ";
    line += "\n";
    (void)!write(out, line.data(), line.size());
    // Leaves without running exit handlers or flushing stdio buffers, both of which the child
    // inherited from the parent.
    _exit(0);
}

}  // namespace

Examined examineForked(const std::string& path, const std::string& keyword, const Limits& limits) {
    int fds[2];
    if (pipe(fds) != 0) return {Examined::Kind::Crash, std::string("pipe: ") + std::strerror(errno)};
    const pid_t pid = fork();
    if (pid < 0) return {Examined::Kind::Crash, std::string("fork: ") + std::strerror(errno)};
    if (pid == 0) {
        close(fds[0]);
        child(fds[1], path, keyword, limits);
    }
    // While the parent held its own write end open, read would never report the end of the pipe.
    close(fds[1]);
    std::string got;
    bool timedOut = false;
    // The CPU limit does not stop a child that merely sleeps or waits, so wall time is measured as
    // well.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) { timedOut = true; break; }
        pollfd p{fds[0], POLLIN, 0};
        // A poll that timed out or was interrupted goes back to the top, where the time left is
        // worked out again.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    // Must come before waitpid, which would otherwise wait for a child that may never end.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Remembers the M and strips it, so that the answer's letter comes first: "MF" becomes "F".
    const bool memory = got.find('M') == 0 || (got.size() > 1 && got[0] == 'M');
    while (!got.empty() && got[0] == 'M') got.erase(0, 1);
    // Checked before other signals, because the SIGKILL sent above would otherwise count as a
    // crash.
    if (timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
        return {Examined::Kind::Timeout, timedOut ? "wall time" : "cpu time"};
    if (WIFSIGNALED(status))
        return {memory ? Examined::Kind::OverMemory : Examined::Kind::Crash, strsignal(WTERMSIG(status))};
    if (got.empty()) return {Examined::Kind::Crash, "no answer, exit " + std::to_string(WEXITSTATUS(status))};
    // Skips the letter and the tab and stops before the line break; "Q", tab, line break gives an
    // empty detail.
    const std::string detail = got.size() > 2 ? got.substr(2, got.find('\n') - 2) : "";
    // A hit outranks a failed allocation on the way to it, but a quiet or reported answer does
    // not.
    if (got[0] == 'F') return {Examined::Kind::Found, detail};
    if (memory) return {Examined::Kind::OverMemory, detail};
    if (got[0] == 'R') return {Examined::Kind::Reported, detail};
    return {Examined::Kind::Quiet, detail};
}

const char* kindName(Examined::Kind kind) {
    switch (kind) {
        case Examined::Kind::Found: return "found";
        case Examined::Kind::Reported: return "reported";
        case Examined::Kind::Quiet: return "quiet";
        case Examined::Kind::Crash: return "crash";
        case Examined::Kind::Timeout: return "timeout";
        case Examined::Kind::OverMemory: return "over-memory";
    }
    return "?";
}

}  // namespace mutation
