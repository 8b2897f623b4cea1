/*
 * Numbers workbooks as they are submitted, lets the threads finish them in whatever order they
 * can, and files each outcome in a map under its number. next() hands out only the number that is
 * due, so an outcome finished early waits there. One mutex guards the queue, map and counters.
 * submit() does not enforce the window: the caller checks hasRoom() first and drains with next().
 */
#include "worker/ordered_examiners.h"

#include <algorithm>

namespace veskaro::worker {

namespace {

// More threads than this gain nothing on a workstation and each holds a workbook's
// working memory.
constexpr std::size_t kMaxExaminers = 64;

}  // namespace

std::size_t ExaminerCount(int requested) {
    if (requested > 0) return std::min<std::size_t>(static_cast<std::size_t>(requested), kMaxExaminers);
    const unsigned cores = std::thread::hardware_concurrency();
    // The core count may be reported as 0 when unknown; the lower bound still gives one thread.
    return std::clamp<std::size_t>(cores, 1, kMaxExaminers);
}

OrderedExaminers::OrderedExaminers(std::size_t threads, std::size_t window, Examine examine)
    : examine_(std::move(examine)), window_(std::max<std::size_t>(window, 1)) {
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this, i] { serve(i); });
}

OrderedExaminers::~OrderedExaminers() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        queue_.clear();  // whoever destroys the examiners wants no further outcome
    }
    work_.notify_all();
    // Joining waits for examinations already running; nothing here interrupts them.
    for (auto& t : threads_) t.join();
}

bool OrderedExaminers::hasRoom() const {
    std::lock_guard lock(mutex_);
    // With a window of 8, 10 submitted and 2 taken leave no room until next() takes another.
    return submitted_ - taken_ < window_;
}

void OrderedExaminers::submit(BookJob job) {
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(submitted_++, std::move(job));
    }
    work_.notify_one();
}

void OrderedExaminers::submitReady(BookOutcome outcome) {
    std::lock_guard lock(mutex_);
    ready_.emplace(submitted_++, std::move(outcome));
}

std::optional<BookOutcome> OrderedExaminers::next(bool wait) {
    std::unique_lock lock(mutex_);
    if (taken_ == submitted_) return std::nullopt;
    // Any finished workbook wakes this: with 3 due and only 4 ready, it sleeps on.
    if (wait) done_.wait(lock, [this] { return ready_.contains(taken_); });
    auto it = ready_.find(taken_);
    if (it == ready_.end()) return std::nullopt;
    BookOutcome outcome = std::move(it->second);
    ready_.erase(it);
    ++taken_;
    return outcome;
}

void OrderedExaminers::serve(std::size_t thread) {
    for (;;) {
        std::pair<std::uint64_t, BookJob> job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            // An empty queue here means closing, since the wait ends otherwise only with a job.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        BookOutcome outcome;
        std::function<void()> after;
        try {
            Examined examined = examine_(thread, job.second);
            outcome = std::move(examined.outcome);
            after = std::move(examined.after);
        } catch (...) {
            // The examination itself turns failures into outcomes; this is only
            // the outcome's own making running out of memory.
            outcome.path = job.second.path;
            // SearchRun::record() drops an outcome that never started without reporting its error.
            outcome.started = true;
            outcome.openError = true;
            outcome.problems.emplace_back("the examination failed unexpectedly");
        }
        {
            std::lock_guard lock(mutex_);
            // Failures are filed too: a missing number would leave next(true) waiting forever.
            ready_.emplace(job.first, std::move(outcome));
        }
        done_.notify_all();
        if (after) {
            try {
                after();
            } catch (...) {
                // Keeping a record is no part of the search: it is let go.
            }
        }
    }
}

}  // namespace veskaro::worker
