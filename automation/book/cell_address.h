#pragma once
// A1 references, for addresses, stored cell references and jump marks alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/book/sheet_size.h"

namespace veskaro::automation {

struct CellPosition {
    std::uint32_t row = 0;     // 1-based
    std::uint32_t column = 0;  // 1-based
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// "A" for 1, "Z" for 26, "AA" for 27, "XFD" for 16384; empty for 0.
inline std::string ColumnLetters(std::uint32_t column) {
    std::string letters;
    while (column > 0) {
        const std::uint32_t digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

// What a reference may look like where it is read.
struct A1Syntax {
    bool absoluteMarks;       // "$B$5"
    std::uint64_t maxRow;
    std::uint64_t maxColumn;
    std::size_t maxLength;    // characters of letters and digits read at most
};
// An address typed into the facade: within the sheet, "$" marks allowed.
inline constexpr A1Syntax kSheetA1{true, kMaxRows, kMaxColumns, std::string_view::npos};
// A reference stored in a part: read as written (up to "ZZZZ" and 32-bit rows, no
// "$"); the reader decides what lies outside the sheet.
inline constexpr A1Syntax kStoredA1{false, 0xFFFF'FFFFu, 475'254, 16};

// "AB12" -> row 12, column 28; letters in either case. False when it is no
// reference under `syntax`; `at` is then left alone.
inline bool ParseA1(std::string_view ref, const A1Syntax& syntax, CellPosition& at) {
    std::size_t i = 0;
    if (syntax.absoluteMarks && i < ref.size() && ref[i] == '$') ++i;
    std::uint64_t column = 0;
    const std::size_t lettersFrom = i;
    for (; i < ref.size() && i < syntax.maxLength && column <= syntax.maxColumn; ++i) {
        const char c = static_cast<char>(ref[i] & ~0x20);
        if (c < 'A' || c > 'Z') break;
        column = column * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
    }
    if (i == lettersFrom) return false;
    if (syntax.absoluteMarks && i < ref.size() && ref[i] == '$') ++i;
    std::uint64_t row = 0;
    const std::size_t digitsFrom = i;
    for (; i < ref.size() && i < syntax.maxLength && row <= syntax.maxRow && ref[i] >= '0' && ref[i] <= '9'; ++i)
        row = row * 10 + static_cast<std::uint64_t>(ref[i] - '0');
    if (i == digitsFrom || i != ref.size() || row < 1 || row > syntax.maxRow || column > syntax.maxColumn)
        return false;
    at = CellPosition{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)};
    return true;
}

}  // namespace veskaro::automation
