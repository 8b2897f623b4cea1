#pragma once
// BIFF12 records as a binary part holds them: a type of one or two bytes and a size
// of one to four, seven bits to a byte, the high bit saying that another byte follows.
#include <cstdint>
#include <optional>
#include <span>

#include "automation/book/limits.h"
#include "automation/book/read_error.h"
#include "automation/package/part_source.h"

namespace veskaro::automation::xlsb {

struct Record {
    std::uint32_t type = 0;
    std::span<const unsigned char> data;  // the payload
    std::uint64_t offset = 0;             // of the record header in the part
};

class RecordHandler {
public:
    virtual ~RecordHandler() = default;
    // Records of other types are skipped unread, however long.
    virtual bool wants(std::uint32_t type) const = 0;
    // False stops the read; a handler that stops for damage sets `error` first.
    virtual bool record(const Record& record) = 0;
    std::optional<ReadError> error;
};

// Hands every wanted record of `part` to `handler` in order. A header cut short or
// longer than allowed, or a payload running past the part's end, is an error; what
// the handler was given before it still counts.
Result<void> readRecords(const package::PartSource& part, std::uint64_t maxBytes, RecordHandler& handler);

}  // namespace veskaro::automation::xlsb
