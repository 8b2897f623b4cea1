/*
 * Runs one search on its own thread and reports the outcome to the sink. Execute searches, quits
 * Excel, calls finished and only then clears the running flag. A failed search takes the same
 * path, with its reason in the summary.
 */
#include "worker/worker_thread.h"

#include <exception>
#include <new>

#include "worker/thread_id.h"

namespace veskaro::worker {

TWorkerThread::TWorkerThread(bool createSuspended, SearchRequest request, SearchSink& sink,
                             ApplicationFactory createApplication)
    : request_(std::move(request)), sink_(sink), createApplication_(std::move(createApplication)) {
    // A caller with a store passes true, sets it, then calls Start.
    if (!createSuspended) Start();
}

TWorkerThread::~TWorkerThread() {
    if (thread_.joinable()) {
        // Asked first, since join blocks until the run ends.
        Terminate();
        thread_.join();
    }
}

void TWorkerThread::Start() {
    // Never reset, so an object runs once, even after WaitFor.
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this] { Execute(); });
}

void TWorkerThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void TWorkerThread::Execute() {
    threadId_ = CurrentThreadId();
    // Nothing may escape the thread: every step below catches what it does not expect.
    try {
        RunSummary summary;
        SearchRun run(request_, sink_, createApplication_, [this] { return Terminated(); }, threadId_.load());
        run.setStore(store_);
        run.trace("] > Process Start");
        try {
            run.RunSearch();
        } catch (const std::bad_alloc&) {
            summary.failure = "the search ran out of memory";
        } catch (const std::exception& e) {
            summary.failure = e.what();
        } catch (...) {
            summary.failure = "an unexpected failure";
        }
        try {
            run.QuitExcel();
        } catch (...) {
        }
        summary.results = run.results();
        try {
            sink_.finished(summary);
            run.trace("] > Process End");
        } catch (...) {
        }
    } catch (...) {
    }
    FStatus = 0;
    // Stored last with release: a host that reads false also sees the writes before it.
    FIsRunning.store(false, std::memory_order_release);
}

}  // namespace veskaro::worker
