#pragma once
// One search from start to end, on a thread of its own. The host polls IsRunning
// and reaps the thread once it answers false; Terminate asks the run to stop at its
// next step, and the run then finishes like a completed one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "automation/excel/application.h"
#include "worker/search_host.h"

namespace veskaro::worker {

using ApplicationFactory = std::function<std::unique_ptr<automation::Application>()>;

class TWorkerThread {
public:
    // The factory stands for creating the application object; tests hand in one
    // that fails.
    TWorkerThread(bool createSuspended, SearchHost& host, ApplicationFactory createApplication = {});
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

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

    SearchHost& host_;
    ApplicationFactory createApplication_;
    std::atomic<int> FStatus{0};
    std::atomic<bool> FIsRunning{true};
    std::atomic<bool> terminated_{false};
    std::atomic<std::uint64_t> threadId_{0};
    std::thread thread_;
    bool started_ = false;
};

}  // namespace veskaro::worker
