#include "automation/xls/record_stream.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "automation/cfb/little_endian.h"

namespace veskaro::automation::xls {

namespace {
constexpr std::uint64_t kHeaderSize = 4;  // type and payload length, 16 bits each
// A window holds several of the longest records (4 + 65,535 bytes), so refilling stays
// rare, and is small enough that many readers at once cost little.
constexpr std::size_t kWindow = 256u << 10;
}  // namespace

RecordStream::RecordStream(WorkbookStream stream, std::uint64_t offset, const char* part)
    : stream_(std::move(stream)), offset_(offset), part_(part) {
    const auto bytes = stream_.source().contiguous();
    if (!bytes.empty() || stream_.size() == 0) whole_ = bytes.first(std::min<std::size_t>(bytes.size(), stream_.size()));
}

std::span<const unsigned char> RecordStream::ahead(std::size_t need) const {
    if (offset_ >= stream_.size()) return {};
    if (!whole_.empty() || stream_.size() == 0) return whole_.subspan(std::min<std::size_t>(offset_, whole_.size()));
    const std::uint64_t windowEnd = windowStart_ + windowSize_;
    if (offset_ < windowStart_ || offset_ + need > windowEnd) {
        // Records already handed out may point into the current window; then a new
        // one is taken and theirs lives on as long as they do.
        auto fresh = window_ && window_.use_count() == 1 ? window_ : std::make_shared<std::vector<unsigned char>>();
        fresh->resize(kWindow);
        std::size_t kept = 0;
        if (window_ && offset_ >= windowStart_ && offset_ < windowEnd) {
            kept = static_cast<std::size_t>(windowEnd - offset_);
            std::memmove(fresh->data(), window_->data() + (offset_ - windowStart_), kept);
        }
        const std::uint64_t from = offset_ + kept;
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kWindow - kept, stream_.size() - std::min(from, stream_.size())));
        const std::size_t got = stream_.source().read(from, fresh->data() + kept, want);
        window_ = std::move(fresh);
        windowStart_ = offset_;
        windowSize_ = kept + got;
    }
    return std::span<const unsigned char>(*window_).subspan(static_cast<std::size_t>(offset_ - windowStart_),
                                                            static_cast<std::size_t>(windowStart_ + windowSize_ - offset_));
}

Result<std::optional<BiffRecord>> RecordStream::next() {
    if (offset_ >= stream_.size()) return std::optional<BiffRecord>{};
    const std::uint64_t left = stream_.size() - offset_;
    auto bytes = ahead(kHeaderSize);
    if (left < kHeaderSize || bytes.size() < kHeaderSize) return readError(part_, offset_, "a whole record header");
    const std::uint16_t size = cfb::le16(bytes.data() + 2);
    // Writers keep to 8,224 bytes (2,080 before BIFF8), but a longer record that fits
    // in the stream is still read as such: its length cannot point anywhere harmful.
    if (size > left - kHeaderSize)
        return readError(part_, offset_, "a record of " + std::to_string(size) + " bytes within the stream");
    bytes = ahead(kHeaderSize + size);
    if (bytes.size() < kHeaderSize + size)
        return readError(part_, offset_ + bytes.size(), "stream data inside the file");
    BiffRecord out;
    out.type = cfb::le16(bytes.data());
    out.offset = offset_;
    out.data = bytes.subspan(kHeaderSize, size);
    if (whole_.empty()) out.keep = window_;
    offset_ += kHeaderSize + size;
    return std::optional<BiffRecord>(std::move(out));
}

std::optional<std::uint16_t> RecordStream::peekType() const {
    if (offset_ > stream_.size() || stream_.size() - offset_ < kHeaderSize) return std::nullopt;
    const auto bytes = ahead(kHeaderSize);
    if (bytes.size() < kHeaderSize) return std::nullopt;
    return cfb::le16(bytes.data());
}

bool zeroBytes(const WorkbookStream& stream, std::uint64_t from, std::uint64_t to) {
    to = std::min(to, stream.size());
    std::array<unsigned char, 64 * 1024> buf{};
    while (from < to) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), to - from));
        const std::size_t got = stream.source().read(from, buf.data(), want);
        if (got == 0) return true;  // nothing more is there to be other than zero
        for (std::size_t i = 0; i < got; ++i)
            if (buf[i] != 0) return false;
        from += got;
    }
    return true;
}

}  // namespace veskaro::automation::xls
