/*
 * Converts between UTF-8 and UTF-16 one code point at a time, and cuts UTF-8 where a code point
 * starts. Neither conversion reports an error: malformed input becomes U+FFFD, so converting there
 * and back restores only well-formed text.
 */
#include "text/utf.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace veskaro::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t cp) {
    if (U_IS_BMP(cp)) {
        out += static_cast<char16_t>(cp);
    } else {
        out += static_cast<char16_t>(U16_LEAD(cp));
        out += static_cast<char16_t>(U16_TRAIL(cp));
    }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || U_IS_SURROGATE(cp)) return;
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, cp);
    out.append(bytes, static_cast<std::size_t>(length));
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: four UTF-8 bytes give at most two units, shorter sequences one, and a
    // bad byte one.
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int64_t>(utf8.size());
    for (std::int64_t at = 0; at < length;) {
        const std::int64_t from = at;
        UChar32 cp;
        U8_NEXT(bytes, at, length, cp);
        if (cp < 0) {
            // ICU skips a cut sequence's bytes as one; each byte is one replacement here.
            cp = kReplacement;
            at = from + 1;
        }
        appendUtf16(out, static_cast<char32_t>(cp));
    }
    return out;
}

std::string ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    const std::int64_t length = static_cast<std::int64_t>(utf16.size());
    for (std::int64_t at = 0; at < length;) {
        UChar32 cp;
        U16_NEXT(utf16.data(), at, length, cp);
        // Replaced here because AppendUtf8 would drop a surrogate without a trace.
        AppendUtf8(out, U_IS_SURROGATE(cp) ? kReplacement : static_cast<char32_t>(cp));
    }
    return out;
}

std::string_view CutToCodePoints(std::string_view text, std::size_t limit) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes belong to the code point before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Tested before counting, at the byte that starts a code point: with limit 2, "aéb" stops
        // at b, index 3, and keeps both bytes of é.
        if (seen++ == limit) return text.substr(0, i);
    }
    return text;
}

}  // namespace veskaro::text
