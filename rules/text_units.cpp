/*
 * Converts between UTF-8 and UTF-16 and cuts, replaces and trims UTF-8 text. LeftStr and RightStr
 * measure and cut in UTF-16 and come back through ToUtf8; ToUtf16 rests on decodeUtf8, and ToUtf8
 * on AppendUtf8. Malformed text is no error in a conversion: a bad byte or a lone surrogate comes
 * out as U+FFFD. No state is shared, so calls may come in any order.
 */
#include "rules/text_units.h"

namespace veskaro::rules {

namespace {

// Decodes one code point at `i`; advances `i`. Malformed input yields U+FFFD and
// consumes one byte, so decoding always makes progress.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; }
    else { ++i; return 0xFFFD; }
    if (i + len > s.size()) { ++i; return 0xFFFD; }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is given up, so the byte that broke the sequence is decoded on its
        // own: E2 28 A1 gives U+FFFD, '(' and U+FFFD.
        if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point each sequence length may carry. C0 AF would decode to 2F, below the
    // 80 a two-byte form needs, so this overlong form is refused.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return 0xFFFD; }
    i += len;
    return cp;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for every input: a byte yields at most one unit, and four bytes yield two.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            // U+1F600 less 10000 is F600: its upper ten bits give D83D, its lower ten DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string LeftStr(std::string_view str, std::uint16_t size) {
    const std::u16string u = ToUtf16(str);
    if (u.size() <= size) return std::string(str);
    // The cut may fall inside a surrogate pair; ToUtf8 then writes U+FFFD for the half that is
    // left. A text that fits is returned byte for byte, without this round trip.
    return ToUtf8(std::u16string_view(u).substr(0, size));
}

std::string RightStr(std::string_view str, std::uint16_t size) {
    const std::u16string u = ToUtf16(str);
    if (u.size() <= size) return std::string(str);
    return ToUtf8(std::u16string_view(u).substr(u.size() - size));
}

std::string Replace(std::string_view str, std::string_view before, std::string_view after) {
    // An empty `before` would be found at `from` each time without moving it on, and the loop
    // would not end.
    if (before.empty()) return std::string(str);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = str.find(before, from)) != std::string_view::npos;) {
        out.append(str.substr(from, at - from));
        out.append(after);
        from = at + before.size();
    }
    out.append(str.substr(from));
    return out;
}

// The result points into the caller's text and must not outlive it.
std::string_view Trim(std::string_view str) {
    std::size_t b = 0, e = str.size();
    while (b < e && static_cast<unsigned char>(str[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(str[e - 1]) <= 32) --e;
    return str.substr(b, e - b);
}

}  // namespace veskaro::rules
