#pragma once
#include <string>
#include <string_view>

namespace veskaro::fixtures {

// Escapes text for use in XML character data and double-quoted attributes.
std::string xmlEscape(std::string_view text);

}  // namespace veskaro::fixtures
