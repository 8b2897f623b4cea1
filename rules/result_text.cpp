/*
 * Turns sizes and times into the fixed-width texts of a result row.
 */
#include "rules/result_text.h"

#include <cstdio>

#include "text/text_units.h"

namespace veskaro::rules {

std::string SizeText(std::int32_t size) {
    // 1234 becomes eight spaces and "1234"; the longest value, -2147483648, has 11 characters, so
    // no digit is cut off.
    return text::RightStr(std::string(12, ' ') + std::to_string(size), 12);
}

std::string TimeText(const CalendarTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::int32_t LowSize32(std::uint64_t size) {
    // A size of 3000000000 comes out as -1294967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(size & 0xFFFFFFFFu));
}

}  // namespace veskaro::rules
