#include "automation/book/text_pool.h"

#include <algorithm>

#include "automation/book/limits.h"

namespace veskaro::automation {

namespace {
// Reservations the calling thread holds: such a thread is never made to wait.
thread_local int heldByThisThread = 0;
}  // namespace

TextReservation& TextReservation::operator=(TextReservation&& other) noexcept {
    if (this != &other) {
        release();
        pool_ = other.pool_;
        bytes_ = other.bytes_;
        other.pool_ = nullptr;
        other.bytes_ = 0;
    }
    return *this;
}

void TextReservation::keep(std::uint64_t used) {
    if (!pool_ || used >= bytes_) return;
    pool_->giveBack(bytes_ - used);
    bytes_ = used;
}

void TextReservation::release() {
    if (!pool_) return;
    pool_->giveBack(bytes_);
    --heldByThisThread;
    pool_ = nullptr;
    bytes_ = 0;
}

TextPool::TextPool(std::uint64_t capacity, std::uint64_t perHolder)
    : capacity_(capacity), perHolder_(std::min(perHolder, capacity)) {}

TextPool& TextPool::process() {
    static TextPool pool(kMaxDecodedTextInFlight, kMaxDecodedText);
    return pool;
}

TextReservation TextPool::reserve(std::uint64_t wanted) {
    const std::uint64_t bytes = std::min(wanted, perHolder_);
    std::unique_lock lock(mutex_);
    if (heldByThisThread <= 0) freed_.wait(lock, [&] { return capacity_ - std::min(inUse_, capacity_) >= bytes; });
    inUse_ += bytes;
    ++heldByThisThread;
    return TextReservation(this, bytes);
}

std::uint64_t TextPool::inUse() const {
    std::lock_guard lock(mutex_);
    return inUse_;
}

void TextPool::giveBack(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        inUse_ -= bytes;
    }
    freed_.notify_all();
}

}  // namespace veskaro::automation
