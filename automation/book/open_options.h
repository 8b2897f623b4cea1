#pragma once
// What the user may tell the readers about the workbooks of a search.
#include <algorithm>
#include <array>
#include <cstdint>

namespace veskaro::automation {

// The code pages a user may choose, and a guess may give, for legacy workbooks: the
// Windows ones, those the spreadsheet application wrote 8-bit text in.
inline constexpr std::array<std::uint16_t, 13> kLegacyCodePages{1250, 1251, 1252, 1253, 1254, 1255, 1256,
                                                                 1257, 1258, 932,  936,  949,  950};
inline bool isLegacyCodePageChoice(std::uint16_t number) {
    return std::find(kLegacyCodePages.begin(), kLegacyCodePages.end(), number) != kLegacyCodePages.end();
}

class BookSource;

struct OpenOptions {
    // The code page of 8-bit text in legacy workbooks (Excel 2.x to 95) that do not
    // state theirs; 0 guesses it from the workbook's texts.
    std::uint16_t legacyCodePage = 0;
    // Where workbooks come from instead of their files, while one is examined: a
    // stored copy, or a reader that records what is read. Not owned.
    BookSource* source = nullptr;
};

}  // namespace veskaro::automation
