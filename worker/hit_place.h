#pragma once
// How a hit's place is written down.
#include <string>
#include <string_view>

#include "automation/excel/application.h"

namespace veskaro::worker {

// A range's address as a person writes it: "B5" for "$B$5".
std::string PlainAddress(const automation::Range& range);

}  // namespace veskaro::worker
