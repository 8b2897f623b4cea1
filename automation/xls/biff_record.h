#pragma once
// One BIFF record as it stands in a workbook stream: its type and payload, CONTINUE
// records left as records of their own (their meaning depends on the record before).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace veskaro::automation::xls {

struct BiffRecord {
    std::uint16_t type = 0;
    std::span<const unsigned char> data;  // the payload, at most 8,224 bytes in BIFF8
    std::uint64_t offset = 0;             // of the record header in the stream
    // What `data` points into, when that is a window of a stream read piece by piece:
    // a copy of the record keeps the window alive after the reader has moved on.
    std::shared_ptr<const void> keep;
};

// The record with a payload of its own, for records held long (a whole sheet's worth)
// where keeping each one's window alive would hold the sheet's bytes.
inline BiffRecord ownedRecord(const BiffRecord& r) {
    auto bytes = std::make_shared<const std::vector<unsigned char>>(r.data.begin(), r.data.end());
    BiffRecord out{r.type, std::span<const unsigned char>(*bytes), r.offset, nullptr};
    out.keep = std::move(bytes);
    return out;
}

}  // namespace veskaro::automation::xls
