#pragma once
// Spreadsheet strings escape characters XML cannot hold as "_xHHHH_"
// ("_x000D_" is a carriage return, "_x005F_" a literal underscore).
#include <string>
#include <string_view>

namespace veskaro::automation::package {

// Decodes the escapes in place; text without "_x" is left untouched cheaply.
void decodeXString(std::string& text);

}  // namespace veskaro::automation::package
