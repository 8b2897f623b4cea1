#include "worker/worker_thread.h"

#include "worker/search_run.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace veskaro::worker {

namespace {

std::uint64_t currentThreadId() {
#ifdef _WIN32
    return GetCurrentThreadId();
#else
    return static_cast<std::uint64_t>(syscall(SYS_gettid));
#endif
}

}  // namespace

TWorkerThread::TWorkerThread(bool createSuspended, SearchHost& host, ApplicationFactory createApplication)
    : host_(host), createApplication_(std::move(createApplication)) {
    if (!createSuspended) Start();
}

TWorkerThread::~TWorkerThread() {
    if (thread_.joinable()) {
        Terminate();
        thread_.join();
    }
}

void TWorkerThread::Start() {
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this] { Execute(); });
}

void TWorkerThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void TWorkerThread::Execute() {
    threadId_ = currentThreadId();
    // Nothing may escape the thread: every step below catches what it does not expect.
    try {
        SearchRun run(host_, createApplication_, [this] { return Terminated(); }, threadId_.load());
        run.trace("] > Process Start");
        try {
            run.RunSearch();
        } catch (...) {
            // An unexpected failure ends the search; the end steps still run.
        }
        try {
            run.QuitExcel();
        } catch (...) {
        }
        try {
            host_.enableSearchPanel();
            run.trace("] > Process End");
        } catch (...) {
        }
    } catch (...) {
    }
    FStatus = 0;
    FIsRunning.store(false, std::memory_order_release);
}

}  // namespace veskaro::worker
