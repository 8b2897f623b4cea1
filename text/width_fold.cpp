#include "text/width_fold.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace veskaro::text {

namespace {

bool isWidthType(UChar32 cp) {
    const auto type = u_getIntPropertyValue(cp, UCHAR_DECOMPOSITION_TYPE);
    return type == U_DT_WIDE || type == U_DT_NARROW;
}

// Which code points of the basic plane are width forms, asked of ICU once, and which
// blocks of 64 hold any: text is scanned for the leading bytes of those blocks, so
// kana and ideographs, which share no block with a width form, are passed over
// without being decoded. Every width form Unicode has is in the basic plane; others
// are still asked of ICU, should a later version add some.
class BasicPlaneWidthForms {
public:
    BasicPlaneWidthForms() {
        for (UChar32 cp = 0x80; cp < 0x10000; ++cp) {
            if (!isWidthType(cp)) continue;
            bits_[static_cast<std::size_t>(cp) / 64] |= std::uint64_t{1} << (cp % 64);
            blocks_[static_cast<std::size_t>(cp) / 64] = true;
        }
    }
    bool has(UChar32 cp) const { return (bits_[static_cast<std::size_t>(cp) / 64] >> (cp % 64)) & 1; }
    bool blockHas(std::size_t block) const { return blocks_[block]; }

private:
    std::uint64_t bits_[0x10000 / 64] = {};
    bool blocks_[0x10000 / 64] = {};
};

const BasicPlaneWidthForms& basicPlane() {
    static const BasicPlaneWidthForms forms;
    return forms;
}

bool isWidthForm(UChar32 cp) { return cp < 0x10000 ? basicPlane().has(cp) : isWidthType(cp); }

constexpr std::size_t npos = std::string_view::npos;

// The code point at `at` and where the next one starts; a negative code point for a
// sequence that is not well formed. The text is shorter than INT32_MAX.
UChar32 decodeAt(std::string_view text, std::size_t& at) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto i = static_cast<std::int32_t>(at);
    UChar32 cp;
    U8_NEXT(bytes, i, static_cast<std::int32_t>(text.size()), cp);
    at = static_cast<std::size_t>(i);
    return cp;
}

// Where the first width form from `from` on starts; npos when there is none.
std::size_t firstWidthForm(std::string_view text, std::size_t from) {
    const BasicPlaneWidthForms& forms = basicPlane();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t i = from; i < text.size(); ++i) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0xC0) continue;  // ASCII, or inside a character
        if (lead < 0xE0 && !forms.blockHas(lead & 0x1F)) continue;
        if (lead >= 0xE0 && lead < 0xF0) {
            if (i + 2 >= text.size()) return npos;  // no three-byte character fits
            // A well-formed character of a block without width forms is passed whole.
            if ((bytes[i + 1] & 0xC0) == 0x80 && (bytes[i + 2] & 0xC0) == 0x80 &&
                !forms.blockHas(static_cast<std::size_t>(lead & 0x0F) << 6 | (bytes[i + 1] & 0x3F))) {
                i += 2;
                continue;
            }
        }
        std::size_t next = i;
        const UChar32 cp = decodeAt(text, next);
        if (cp >= 0 && isWidthForm(cp)) return i;
    }
    return npos;
}

// Where the well-formed character that ends at `at` starts; npos when there is none.
std::size_t characterBefore(std::string_view text, std::size_t at) {
    if (at == 0) return npos;
    std::size_t start = at - 1;
    // A character is at most four bytes: three continuation bytes at most to step over.
    while (start > 0 && at - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t end = start;
    const UChar32 cp = decodeAt(text, end);
    return cp >= 0 && end == at ? start : npos;
}

// Null when ICU's data cannot be loaded: text is then left as it is.
const icu::Normalizer2* nfkc() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

// A character that NFKC would change on its own (①, ﬁ) must not join a run: only
// what composes with the run's first character may change.
bool unchangedAlone(const icu::Normalizer2& normalizer, std::string_view character) {
    UErrorCode status = U_ZERO_ERROR;
    const bool normal = normalizer.isNormalizedUTF8(icu::StringPiece(character.data(), static_cast<int32_t>(character.size())), status);
    return U_SUCCESS(status) && normal;
}

void appendNormalized(const icu::Normalizer2& normalizer, std::string_view run, std::string& out) {
    const std::size_t before = out.size();
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    normalizer.normalizeUTF8(0, icu::StringPiece(run.data(), static_cast<int32_t>(run.size())), sink, nullptr,
                             status);
    if (U_FAILURE(status)) out.replace(before, std::string::npos, run);
}

}  // namespace

std::size_t AsciiPrefix(std::string_view text) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        if (w & kHigh) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

std::string_view WidthFolded(std::string_view text, std::string& scratch) {
    const std::size_t ascii = AsciiPrefix(text);
    // The longest text a cell or keyword holds is far below INT32_MAX, the most ICU's
    // macros read; longer text is not folded rather than read with offsets that wrap.
    if (ascii == text.size() || text.size() > static_cast<std::size_t>(INT32_MAX)) return text;
    std::size_t at = firstWidthForm(text, ascii);
    if (at == npos) return text;
    const icu::Normalizer2* normalizer = nfkc();
    if (!normalizer) return text;
    scratch.clear();
    std::size_t copied = 0;  // bytes of text already in scratch
    while (at != npos) {
        std::size_t end = at;
        decodeAt(text, end);
        for (std::size_t next = end; next < text.size(); end = next) {
            const UChar32 cp = decodeAt(text, next);
            if (cp < 0 || !isWidthForm(cp)) break;
        }
        std::size_t start = at;
        const std::size_t previous = characterBefore(text, at);
        if (previous != npos && previous >= copied &&
            (static_cast<std::uint8_t>(text[previous]) < 0x80 ||
             unchangedAlone(*normalizer, text.substr(previous, at - previous))))
            start = previous;
        scratch.append(text.data() + copied, start - copied);
        appendNormalized(*normalizer, text.substr(start, end - start), scratch);
        copied = end;
        at = firstWidthForm(text, end);
    }
    scratch.append(text.data() + copied, text.size() - copied);
    return scratch;
}

std::string WidthFold(std::string_view text) {
    std::string scratch;
    return std::string(WidthFolded(text, scratch));
}

}  // namespace veskaro::text
