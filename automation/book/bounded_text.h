#pragma once
// Text gathered from a part grows only up to kMaxTextBytes.
#include <string>
#include <string_view>

#include "automation/book/limits.h"

namespace veskaro::automation {

// Appends text to `buffer` up to kMaxTextBytes.
inline void appendBounded(std::string& buffer, std::string_view text) {
    if (buffer.size() >= kMaxTextBytes) return;
    buffer.append(text.substr(0, kMaxTextBytes - buffer.size()));
}

}  // namespace veskaro::automation
