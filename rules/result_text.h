#pragma once
// Texts of a result row: the padded size and the time stamp. Their fixed widths make
// the list's plain text sort order agree with numeric and chronological order.
#include <cstdint>
#include <string>

namespace veskaro::rules {

struct CalendarTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The size, right-aligned in exactly 12 characters.
std::string SizeText(std::int32_t size);
// "yyyy/mm/dd hh:nn:ss".
std::string TimeText(const CalendarTime& t);
// The low 32 bits of a file size, read as a signed number (as the list shows it).
std::int32_t LowSize32(std::uint64_t size);

}  // namespace veskaro::rules
