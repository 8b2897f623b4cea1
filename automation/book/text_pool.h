#pragma once
// Decoded text is the one cost of a workbook that grows with what its parts declare
// rather than with the file: a few megabytes of compressed part can decode into a
// gigabyte. Each workbook's table of text is therefore held under a reservation taken
// from one pool for the whole process, so the total stays bounded however many
// workbooks are examined at once.
//
// Why this cannot deadlock and why results do not depend on timing:
// - A reservation's size depends only on the file (the part's size times what its
//   encoding can grow to, capped at the per-holder share), never on what the pool has
//   left: a workbook reads the same text whether it waited or not.
// - The share is at most the pool's capacity, so with no other holder any request is
//   granted at once; holders never wait (see below), so each one finishes its workbook
//   and gives its share back, and every waiter is served in the end.
// - A thread that already holds a reservation (a caller keeping two workbooks open) is
//   granted at once, past the capacity if it must: waiting there could wait on itself.
//   The examiners hold one workbook each, so for them the capacity is the bound.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace veskaro::automation {

class TextPool;

// Bytes of the pool held for one table; given back when destroyed.
class TextReservation {
public:
    TextReservation() = default;
    TextReservation(TextReservation&& other) noexcept { *this = std::move(other); }
    TextReservation& operator=(TextReservation&& other) noexcept;
    TextReservation(const TextReservation&) = delete;
    TextReservation& operator=(const TextReservation&) = delete;
    ~TextReservation() { release(); }

    std::uint64_t bytes() const { return bytes_; }
    // Gives back all but `used` bytes once the table is complete, so a table smaller
    // than its estimate holds no more of the pool than it needs.
    void keep(std::uint64_t used);

private:
    friend class TextPool;
    TextReservation(TextPool* pool, std::uint64_t bytes) : pool_(pool), bytes_(bytes) {}
    void release();

    TextPool* pool_ = nullptr;
    std::uint64_t bytes_ = 0;
};

class TextPool {
public:
    TextPool(std::uint64_t capacity, std::uint64_t perHolder);
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // The process's pool: kMaxDecodedTextInFlight, kMaxDecodedText to a workbook.
    static TextPool& process();

    // min(wanted, perHolder) bytes, waiting while the pool is short of them.
    TextReservation reserve(std::uint64_t wanted);
    std::uint64_t perHolder() const { return perHolder_; }
    std::uint64_t inUse() const;

private:
    friend class TextReservation;
    void giveBack(std::uint64_t bytes);

    const std::uint64_t capacity_;
    const std::uint64_t perHolder_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::uint64_t inUse_ = 0;
};

}  // namespace veskaro::automation
