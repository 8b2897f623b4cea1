#include "text/lower_case.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

#include "text/utf.h"

namespace veskaro::text {

namespace {

constexpr char lowerAsciiByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Lower-cases the text's longest prefix of whole ASCII words, eight bytes at a time,
// into `to`, and returns its length. Nearly every cell's text is ASCII throughout.
std::size_t lowerAsciiWords(std::string_view text, char* to) {
    const char* in = text.data();
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, in + i, 8);
        if (w & kHigh) break;
        // Per byte (all below 0x80, so no carries): the high bit of c + 0x3F is set
        // from 'A' up, that of c + 0x25 from 'Z' + 1 up; they differ exactly on A-Z.
        const std::uint64_t upper = ((w + 0x3F3F3F3F3F3F3F3Full) ^ (w + 0x2525252525252525ull)) & kHigh;
        w |= upper >> 2;
        std::memcpy(to + i, &w, 8);
    }
    return i;
}

}  // namespace

void AppendLowerEachCodePoint(std::string_view text, std::string& out) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    for (std::int64_t at = 0; at < length;) {
        if (bytes[at] < 0x80) {
            out += lowerAsciiByte(text[static_cast<std::size_t>(at++)]);
            continue;
        }
        const std::int64_t from = at;
        UChar32 cp;
        U8_NEXT(bytes, at, length, cp);
        const UChar32 lowered = cp < 0 ? cp : u_tolower(cp);
        if (lowered == cp) out.append(text.data() + from, static_cast<std::size_t>(at - from));
        else AppendUtf8(out, static_cast<char32_t>(lowered));
    }
}

void LowerInto(std::string_view text, std::string& out) {
    out.resize(text.size());
    const std::size_t done = lowerAsciiWords(text, out.data());
    if (done == text.size()) return;
    out.resize(done);
    AppendLowerEachCodePoint(text.substr(done), out);
}

std::string Lower(std::string_view text) {
    std::string out;
    LowerInto(text, out);
    return out;
}

}  // namespace veskaro::text
