#pragma once
// How a hit's place is written down.
#include <string>
#include <string_view>

#include "automation/excel/application.h"

namespace veskaro::worker {

// The first `limit` code points of UTF-8 text (all of it when shorter).
std::string_view CutToCodePoints(std::string_view text, std::size_t limit);

// A range's address as a person writes it: "B5" for "$B$5".
std::string PlainAddress(const automation::Range& range);

}  // namespace veskaro::worker
