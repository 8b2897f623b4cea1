#include "text/lower_case.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

#include "text/utf.h"

namespace veskaro::text {

namespace {

constexpr char lowerAsciiByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Lower-cases the text's longest ASCII prefix into `to`, eight bytes at a time, and
// returns its length. Nearly every cell's text is ASCII throughout.
std::size_t lowerAsciiPrefix(std::string_view text, char* to) {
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
    for (; i < text.size() && static_cast<unsigned char>(in[i]) < 0x80; ++i) to[i] = lowerAsciiByte(in[i]);
    return i;
}

// Which code points of the basic plane lower-case to another: asked of ICU once,
// so that text without letters of case (CJK above all) costs a bit test a character.
class BasicPlaneChanges {
public:
    BasicPlaneChanges() {
        for (UChar32 cp = 0; cp < 0x10000; ++cp)
            if (u_tolower(cp) != cp) bits_[static_cast<std::size_t>(cp) / 64] |= std::uint64_t{1} << (cp % 64);
    }
    bool changes(UChar32 cp) const {
        return (bits_[static_cast<std::size_t>(cp) / 64] >> (cp % 64)) & 1;
    }

private:
    std::uint64_t bits_[0x10000 / 64] = {};
};

bool lowersToAnother(UChar32 cp) {
    static const BasicPlaneChanges basicPlane;
    return cp < 0x10000 ? basicPlane.changes(cp) : u_tolower(cp) != cp;
}

}  // namespace

void AppendLowerEachCodePoint(std::string_view text, std::string& out) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    // Bytes from `kept` on are the text's own until a character lowers to another.
    std::int64_t kept = 0;
    const auto keep = [&](std::int64_t end) { out.append(text.data() + kept, static_cast<std::size_t>(end - kept)); };
    for (std::int64_t at = 0; at < length;) {
        const std::int64_t from = at;
        if (bytes[at] < 0x80) {
            ++at;
            if (bytes[from] < 'A' || bytes[from] > 'Z') continue;
            keep(from);
            out += static_cast<char>(bytes[from] + 32);
            kept = at;
            continue;
        }
        UChar32 cp;
        U8_NEXT(bytes, at, length, cp);
        // An ill-formed sequence is kept as it is.
        if (cp < 0 || !lowersToAnother(cp)) continue;
        keep(from);
        AppendUtf8(out, static_cast<char32_t>(u_tolower(cp)));
        kept = at;
    }
    keep(length);
}

void LowerInto(std::string_view text, std::string& out) {
    out.resize(text.size());
    const std::size_t done = lowerAsciiPrefix(text, out.data());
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
