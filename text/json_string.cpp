#include "text/json_string.h"

#include <cstdio>

#include "text/utf.h"

namespace veskaro::text {

void AppendJsonString(std::string& out, std::string_view s) {
    // Re-encoding through UTF-16 replaces bytes that are not UTF-8 (odd file names).
    const std::string clean = ToUtf8(ToUtf16(s));
    out += '"';
    for (const char c : clean) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace veskaro::text
