#include "automation/xlsb/record_reader.h"

#include <algorithm>
#include <string>
#include <vector>

namespace veskaro::automation::xlsb {

namespace {

enum class HeaderState { NeedMore, Done, Bad };

struct Header {
    HeaderState state = HeaderState::NeedMore;
    std::size_t length = 0;  // of the header itself
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    const char* problem = "";
};

// At most 6 bytes are looked at: 2 of type and 4 of size.
inline constexpr std::size_t kMaxHeader = 6;

Header decodeHeader(const unsigned char* p, std::size_t n) {
    Header h;
    std::size_t at = 0;
    if (at >= n) return h;
    h.type = p[at] & 0x7Fu;
    if (p[at++] & 0x80u) {
        if (at >= n) return h;
        if (p[at] & 0x80u) {
            h.state = HeaderState::Bad;
            h.problem = "a record type of at most two bytes";
            return h;
        }
        h.type |= std::uint32_t(p[at++]) << 7;
    }
    for (int i = 0; i < 4; ++i) {
        if (at >= n) return h;
        const unsigned char b = p[at++];
        h.size |= std::uint32_t(b & 0x7Fu) << (7 * i);
        if (!(b & 0x80u)) {
            h.state = HeaderState::Done;
            h.length = at;
            return h;
        }
    }
    h.state = HeaderState::Bad;
    h.problem = "a record size of at most four bytes";
    return h;
}

// Splits a part read in pieces into records; a record split between two pieces is
// held only when the handler wants it, otherwise its bytes are counted off.
class RecordStream {
public:
    RecordStream(std::string_view partName, RecordHandler& handler) : partName_(partName), handler_(handler) {}

    // False once the read must end: the handler stopped it or the part is damaged.
    bool feed(std::string_view chunk) {
        const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
        const std::size_t n = chunk.size();
        std::size_t i = 0;
        while (i < n) {
            if (inPayload_) {
                const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, n - i));
                if (keep_) held_.insert(held_.end(), p + i, p + i + take);
                i += take;
                remaining_ -= take;
                if (remaining_ == 0) {
                    inPayload_ = false;
                    if (keep_ && !deliver(held_)) return false;
                }
                continue;
            }
            Header h;
            std::uint64_t headerOffset = 0;
            if (headerLength_ == 0) {
                headerOffset = offset_ + i;
                h = decodeHeader(p + i, n - i);
                if (h.state == HeaderState::NeedMore) {
                    std::copy(p + i, p + n, header_);
                    headerLength_ = n - i;
                    headerOffset_ = headerOffset;
                    i = n;
                    continue;
                }
                if (h.state == HeaderState::Done) i += h.length;
            } else {
                // Completing a header split between pieces, one byte at a time.
                header_[headerLength_++] = p[i++];
                h = decodeHeader(header_, headerLength_);
                headerOffset = headerOffset_;
                if (h.state == HeaderState::NeedMore) continue;
                headerLength_ = 0;
            }
            if (h.state == HeaderState::Bad) return fail(headerOffset, h.problem);
            if (!begin(h, headerOffset, p + i, n - i, i)) return false;
        }
        offset_ += n;
        return true;
    }

    const std::optional<ReadError>& error() const { return error_; }

    // At the end of the part: a record it cuts short is damage.
    Result<void> finish() const {
        if (error_) return *error_;
        if (stopped_) return {};
        if (headerLength_ > 0) return readError(std::string(partName_), headerOffset_, "a whole record header");
        if (inPayload_)
            return readError(std::string(partName_), record_.offset,
                             "a record of " + std::to_string(size_) + " bytes; the part ends before");
        return {};
    }

private:
    // Starts the record whose header was just read; `rest` is what the piece holds
    // after the header, and `i` moves past what was taken of it.
    bool begin(const Header& h, std::uint64_t headerOffset, const unsigned char* rest, std::size_t restLength,
               std::size_t& i) {
        record_.type = h.type;
        record_.offset = headerOffset;
        size_ = h.size;
        keep_ = handler_.wants(h.type);
        if (keep_ && h.size <= restLength) {
            i += h.size;
            return deliver({rest, h.size});
        }
        if (keep_ && h.size > kMaxHeldRecord)
            return fail(headerOffset, "a record of at most " + std::to_string(kMaxHeldRecord) + " bytes");
        held_.clear();
        // What this piece holds of a record not wanted is passed over here; the
        // rest in the pieces that follow.
        const std::size_t skip = keep_ ? 0 : std::min<std::size_t>(h.size, restLength);
        i += skip;
        remaining_ = h.size - skip;
        inPayload_ = remaining_ > 0;
        return true;
    }

    bool deliver(std::span<const unsigned char> data) {
        record_.data = data;
        if (handler_.record(record_)) return true;
        stopped_ = true;
        if (handler_.error) error_ = handler_.error;
        return false;
    }

    bool fail(std::uint64_t offset, std::string expected) {
        error_ = readError(std::string(partName_), offset, std::move(expected));
        return false;
    }

    std::string_view partName_;
    RecordHandler& handler_;
    std::uint64_t offset_ = 0;  // of the current piece in the part
    unsigned char header_[kMaxHeader] = {};
    std::size_t headerLength_ = 0;
    std::uint64_t headerOffset_ = 0;
    Record record_;
    std::uint32_t size_ = 0;
    bool inPayload_ = false, keep_ = false, stopped_ = false;
    std::uint64_t remaining_ = 0;
    std::vector<unsigned char> held_;
    std::optional<ReadError> error_;
};

}  // namespace

Result<void> readRecords(const package::PartSource& part, std::uint64_t maxBytes, RecordHandler& handler) {
    RecordStream stream(part.name(), handler);
    auto status = part.read(maxBytes, [&](std::string_view chunk) { return stream.feed(chunk); });
    if (stream.error()) return *stream.error();
    if (!status) return status;
    return stream.finish();
}

}  // namespace veskaro::automation::xlsb
