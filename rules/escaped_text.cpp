/*
 * Rewrites text byte by byte for three kinds of output. The field and terminal forms share one
 * loop and differ only in whether the remaining control characters are escaped too, while the
 * clipboard form quotes instead of escaping. Bytes of 0x80 and above are copied through, so UTF-8
 * characters stay whole.
 */
#include "rules/escaped_text.h"

namespace veskaro::rules {

namespace {

// The escape for `c`, or null when the byte is written as it is.
const char* namedEscape(char c) {
    switch (c) {
        case '\\': return "\\\\";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\r': return "\\r";
        default: return nullptr;
    }
}

bool isOtherControl(char c) {
    // Where char is signed, a byte of 0x80 or above is negative and would pass the < 0x20 test
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

std::string escaped(std::string_view text, bool controls) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (const char* named = namedEscape(c)) {
            out += named;
        } else if (controls && isOtherControl(c)) {
            static constexpr char kHex[] = "0123456789abcdef";
            const auto u = static_cast<unsigned char>(c);
            out += "\\x";
            // High half first, with a leading zero kept: byte 0x07 gives \x07.
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string EscapedField(std::string_view text) { return escaped(text, false); }

std::string EscapedForTerminal(std::string_view text) { return escaped(text, true); }

std::string ClipboardCell(std::string_view text) {
    // A quote further in does not count: a"b stays as it is, while "a becomes """a".
    const bool quoted = text.find_first_of("\t\r\n") != std::string_view::npos || text.starts_with('"');
    if (!quoted) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace veskaro::rules
