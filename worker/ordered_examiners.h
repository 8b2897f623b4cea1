#pragma once
// Workbooks examined on several threads, their outcomes handed back in the order the
// paths came in, so a run records the same rows, lines and trace whatever the
// number of threads. At most `window` outcomes are outstanding (queued, being
// examined, or done and waiting for an earlier one), which bounds the memory however
// large the walk.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "worker/book_examination.h"
#include "worker/book_store.h"

namespace veskaro::worker {

// One workbook of the walk, with what the store said of it.
struct BookJob {
    std::string path;
    std::optional<FileIdentity> identity;  // when a store was asked
    Recall recall;
};

class OrderedExaminers {
public:
    // `examine(thread, job)` runs on examining thread number `thread` (0-based).
    // What an examination gives: its outcome, and work left for after the outcome was
    // handed on (keeping what was read), done on the same thread.
    struct Examined {
        BookOutcome outcome;
        std::function<void()> after;
    };
    using Examine = std::function<Examined(std::size_t thread, const BookJob& job)>;

    OrderedExaminers(std::size_t threads, std::size_t window, Examine examine);
    ~OrderedExaminers();
    OrderedExaminers(const OrderedExaminers&) = delete;
    OrderedExaminers& operator=(const OrderedExaminers&) = delete;

    // False while `window` outcomes are outstanding: take one with next() first.
    bool hasRoom() const;
    void submit(BookJob job);
    // An outcome known without examining: it takes its place in the order and wakes
    // no examining thread.
    void submitReady(BookOutcome outcome);
    // The oldest outstanding outcome: waits for it when `wait`, else only when it is
    // ready; nullopt when nothing is outstanding (or, without waiting, not ready).
    std::optional<BookOutcome> next(bool wait);

private:
    void serve(std::size_t thread);

    Examine examine_;
    std::size_t window_;
    mutable std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<std::pair<std::uint64_t, BookJob>> queue_;
    std::map<std::uint64_t, BookOutcome> ready_;
    std::uint64_t submitted_ = 0, taken_ = 0;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

// Examining threads for a request: its own number, or one per processor core.
std::size_t ExaminerCount(int requested);

}  // namespace veskaro::worker
