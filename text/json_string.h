#pragma once
// A text as a JSON string: quoted, with quotes, backslashes and control characters
// escaped, and bytes that are not UTF-8 replaced (JSON is UTF-8 text).
#include <string>
#include <string_view>

namespace veskaro::text {

void AppendJsonString(std::string& out, std::string_view s);

}  // namespace veskaro::text
