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

// Which code points of the basic plane are width forms: asked of ICU once, so that
// a character costs a bit test. Every width form Unicode has is in the basic plane;
// others are still asked of ICU, should a later version add some.
class BasicPlaneWidthForms {
public:
    BasicPlaneWidthForms() {
        for (UChar32 cp = 0x80; cp < 0x10000; ++cp)
            if (isWidthType(cp)) bits_[static_cast<std::size_t>(cp) / 64] |= std::uint64_t{1} << (cp % 64);
    }
    bool has(UChar32 cp) const { return (bits_[static_cast<std::size_t>(cp) / 64] >> (cp % 64)) & 1; }

private:
    std::uint64_t bits_[0x10000 / 64] = {};
};

bool isWidthForm(UChar32 cp) {
    static const BasicPlaneWidthForms basicPlane;
    return cp < 0x10000 ? basicPlane.has(cp) : isWidthType(cp);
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
    std::size_t at = AsciiPrefix(text);
    if (at == text.size()) return text;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The longest text a cell or keyword holds is far below this; longer text is not
    // width-folded rather than read with offsets that could wrap.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return text;
    const auto length = static_cast<std::int32_t>(text.size());
    const icu::Normalizer2* normalizer = nullptr;
    bool folding = false;
    std::int32_t copied = 0;                                            // bytes of text already in scratch
    std::int32_t previous = at > 0 ? static_cast<std::int32_t>(at) - 1 : -1;  // where the character before starts
    for (auto i = static_cast<std::int32_t>(at); i < length;) {
        const std::int32_t from = i;
        if (bytes[i] < 0x80) {
            previous = i++;
            continue;
        }
        UChar32 cp;
        U8_NEXT(bytes, i, length, cp);
        if (cp < 0 || !isWidthForm(cp)) {
            // An ill-formed sequence is no character to compose with.
            previous = cp < 0 ? -1 : from;
            continue;
        }
        if (!folding) {
            normalizer = nfkc();
            if (!normalizer) return text;
            scratch.clear();
            folding = true;
        }
        std::int32_t end = i;
        while (end < length) {
            std::int32_t next = end;
            UChar32 following;
            U8_NEXT(bytes, next, length, following);
            if (following < 0 || !isWidthForm(following)) break;
            end = next;
        }
        std::int32_t start = from;
        if (previous >= copied &&
            (bytes[previous] < 0x80 || unchangedAlone(*normalizer, text.substr(previous, from - previous))))
            start = previous;
        scratch.append(text.data() + copied, static_cast<std::size_t>(start - copied));
        appendNormalized(*normalizer, text.substr(start, end - start), scratch);
        copied = i = end;
        previous = -1;
    }
    if (!folding) return text;
    scratch.append(text.data() + copied, static_cast<std::size_t>(length - copied));
    return scratch;
}

std::string WidthFold(std::string_view text) {
    std::string scratch;
    return std::string(WidthFolded(text, scratch));
}

}  // namespace veskaro::text
