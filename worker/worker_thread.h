#pragma once
// One search from start to end, on a thread of its own. The host polls IsRunning
// and reaps the thread once it answers false; Terminate asks the run to stop at its
// next step, and the run then finishes like a completed one.
#include <atomic>
#include <cstdint>
#include <thread>

#include "worker/search_request.h"
#include "worker/search_run.h"
#include "worker/search_sink.h"

namespace veskaro::worker {

class TWorkerThread {
public:
    // The factory stands for creating the application object; tests hand in one
    // that fails. The sink must outlive the thread.
    TWorkerThread(bool createSuspended, SearchRequest request, SearchSink& sink,
                  ApplicationFactory createApplication = {});
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Workbooks are asked of this store first (it must outlive the thread); before Start.
    void setStore(BookStore* store) { store_ = store; }
    void Start();
    // Safe from any thread and from a signal handler: it only sets a lock-free flag.
    void Terminate() noexcept { terminated_.store(true, std::memory_order_relaxed); }
    bool Terminated() const noexcept { return terminated_.load(std::memory_order_relaxed); }
    void WaitFor();
    bool IsRunning() const { return FIsRunning.load(std::memory_order_acquire); }
    int GetProgress() const { return FStatus.load(); }
    std::uint64_t ThreadID() const { return threadId_.load(); }

    // The terminate flag, for hosts that must reach it without the object.
    std::atomic<bool>& terminateFlag() noexcept { return terminated_; }

private:
    void Execute();

    const SearchRequest request_;
    SearchSink& sink_;
    ApplicationFactory createApplication_;
    BookStore* store_ = nullptr;
    std::atomic<int> FStatus{0};
    std::atomic<bool> FIsRunning{true};
    std::atomic<bool> terminated_{false};
    std::atomic<std::uint64_t> threadId_{0};
    std::thread thread_;
    bool started_ = false;
};

}  // namespace veskaro::worker
