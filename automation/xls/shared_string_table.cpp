#include "automation/xls/shared_string_table.h"

#include <algorithm>

#include "automation/book/limits.h"
#include "automation/xls/biff_strings.h"

namespace veskaro::automation::xls {

namespace {
// The smallest string: its 16-bit count and its flag byte.
constexpr std::uint64_t kMinStringBytes = 3;
}  // namespace

Result<SharedStrings> readSharedStringTable(std::span<const BiffRecord> records, const char* part, TextPool& pool) {
    if (records.empty()) return SharedStrings{};
    ContinuedReader in(records);
    std::uint32_t total = 0, unique = 0;
    if (!in.u32(total) || !in.u32(unique)) return readError(part, records.front().offset, "an SST header of 8 bytes");
    std::uint64_t bytes = 0;
    for (const BiffRecord& r : records) bytes += r.data.size();
    // A string is at least 3 bytes of record for the 4 of its index, and a character
    // (1 byte compressed, 2 wide) becomes at most 2 or 3 of UTF-8: at most twice the records.
    SharedStrings strings(pool.reserve(2 * bytes + SharedStrings::kEntryBytes));
    // The count only sizes the index: writers count more strings than they write, and
    // the spreadsheet application reads the ones there are. Bounded by what the records
    // can hold, so a hostile count cannot size the index.
    strings.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>({unique, bytes / kMinStringBytes, kMaxSharedStrings})));
    // Strings past the count are read too while the records go on: some writers count
    // too few. Being beyond what the header promised, one cut off there ends the table
    // quietly instead of failing it.
    for (std::uint32_t i = 0; !in.atEnd() && strings.size() < kMaxSharedStrings; ++i) {
        const std::uint64_t at = in.offset();
        std::string s;
        if (!readRichExtendedString(in, s)) {
            if (i >= unique) break;
            return readError(part, at, "shared string " + std::to_string(i) + " whole within the SST records");
        }
        if (!strings.push_back(s)) {
            strings.noteBudgetSpent(part, at);
            break;
        }
    }
    strings.complete();
    return strings;
}

}  // namespace veskaro::automation::xls
