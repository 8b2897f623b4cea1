#include "automation/package/xstring.h"

#include "text/utf.h"

namespace veskaro::automation::package {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escaped code point at `i` ("_xHHHH_"), or -1.
int escapeAt(const std::string& s, std::size_t i) {
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return -1;
    int cp = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        const int h = hexValue(s[i + k]);
        if (h < 0) return -1;
        cp = cp * 16 + h;
    }
    return cp;
}

}  // namespace

void decodeXString(std::string& text) {
    if (text.find("_x") == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const int cp = escapeAt(text, i);
        // Surrogate halves cannot stand alone in UTF-8; leave such escapes as written.
        if (cp >= 0 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            text::AppendUtf8(out, static_cast<char32_t>(cp));
            i += 7;
        } else {
            out += text[i++];
        }
    }
    text.swap(out);
}

}  // namespace veskaro::automation::package
