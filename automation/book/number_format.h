#pragma once
// What a cell's number format makes of its value in the formula bar, where a find in
// formulas looks: a date reads "2024/4/1", a time "13:30:00", a percentage "50%".
// Every other number reads as its number text (number_text.h).
#include <cstdint>
#include <string>
#include <string_view>

namespace veskaro::automation {

enum class ValueFormat : std::uint8_t { General, Date, Time, Percent };

// Serial day numbers count from 1900/1/1 = 1 (with the fictitious 1900/2/29 = 60) or
// from 1904/1/1 = 0, as the workbook says.
enum class DateSystem : std::uint8_t { From1900, From1904 };

// The kind of a built-in format id (those a workbook may use without defining them).
ValueFormat BuiltInFormat(std::uint32_t id);
// The kind of a format code, judged by its first section (the one for positive numbers).
ValueFormat FormatOfCode(std::string_view code);

// The value as the formula bar shows it for the kind, or empty where the bar shows the
// number itself: a general number, a negative date, one past 9999/12/31, a NaN.
std::string FormulaBarText(double value, ValueFormat kind, DateSystem system);

}  // namespace veskaro::automation
