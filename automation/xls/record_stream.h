#pragma once
// Walks the records of a workbook stream. Every record header is checked against the
// bytes left, so a damaged length ends the walk with a ReadError instead of a read
// past the stream.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "automation/book/read_error.h"
#include "automation/cfb/byte_source.h"
#include "automation/xls/biff_record.h"

namespace veskaro::automation::xls {

// The stream errors are reported in unless told otherwise.
inline constexpr const char* kStreamPart = "Workbook";

// A workbook stream, or its first bytes: in memory, or read through a compound
// file's sectors a window at a time.
class WorkbookStream {
public:
    WorkbookStream(std::shared_ptr<const cfb::ByteSource> source)  // NOLINT: a source is a stream
        : source_(std::move(source)), size_(source_->size()) {}
    // The bytes are not copied: they must outlive every reader of the stream.
    WorkbookStream(std::span<const unsigned char> bytes) : WorkbookStream(cfb::viewSource(bytes)) {}  // NOLINT
    WorkbookStream(const std::vector<unsigned char>& bytes)  // NOLINT
        : WorkbookStream(std::span<const unsigned char>(bytes)) {}

    std::uint64_t size() const { return size_; }
    // The stream cut after n bytes.
    WorkbookStream first(std::uint64_t n) const {
        WorkbookStream out = *this;
        out.size_ = std::min(n, size_);
        return out;
    }
    const cfb::ByteSource& source() const { return *source_; }

private:
    std::shared_ptr<const cfb::ByteSource> source_;
    std::uint64_t size_;
};

// True when the stream's bytes from `from` up to `to` are all zero: the padding
// writers leave between substreams.
bool zeroBytes(const WorkbookStream& stream, std::uint64_t from, std::uint64_t to);

class RecordStream {
public:
    RecordStream(WorkbookStream stream, std::uint64_t offset, const char* part = kStreamPart);

    // The next record, nothing at the end of the stream, or an error for a header or
    // payload cut off by the end of the stream.
    Result<std::optional<BiffRecord>> next();
    // The type of the record after the current one, when a whole header follows.
    std::optional<std::uint16_t> peekType() const;
    std::uint64_t offset() const { return offset_; }

private:
    // The bytes from the current offset on, at least `need` of them unless the stream
    // ends first.
    std::span<const unsigned char> ahead(std::size_t need) const;

    WorkbookStream stream_;
    std::span<const unsigned char> whole_;  // when the stream lies in memory
    mutable std::shared_ptr<std::vector<unsigned char>> window_;
    mutable std::uint64_t windowStart_ = 0;
    mutable std::size_t windowSize_ = 0;
    std::uint64_t offset_;
    const char* part_;
};

}  // namespace veskaro::automation::xls
