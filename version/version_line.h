#pragma once
// What `--version` prints, from the version table, so the two programs and the About
// window never disagree on the number.
#include <string>
#include <string_view>

namespace veskaro::version {

// "PROGRAM (ProductName) FileVersion", then the copyright line; each ends in "\n".
std::string VersionText(std::string_view program);

}  // namespace veskaro::version
