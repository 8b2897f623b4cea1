#pragma once
// The texts of the cells where keywords hit, read for a sheet that is recorded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/excel/application.h"

namespace veskaro::worker {

struct HitCell {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    std::string text;  // filled by ReadHitCellTexts
};

// Fills every cell's text (a formula cell's value), each cut to kHitTextLimit code
// points, in one pass over the sheet that ends after the lowest of them. The cells
// were read once already by the find; should a second reading fail, the texts stay
// empty and nothing is reported: the search itself did not miss anything.
void ReadHitCellTexts(automation::Worksheet& sheet, std::vector<HitCell>& cells);

// The first `limit` code points of UTF-8 text (all of it when shorter).
std::string_view CutToCodePoints(std::string_view text, std::size_t limit);

// A range's address as a person writes it: "B5" for "$B$5".
std::string PlainAddress(const automation::Range& range);

}  // namespace veskaro::worker
