#include "rules/containment.h"

#include <unicode/ucasemap.h>
#include <unicode/uloc.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace veskaro::rules {

CaseFolder::CaseFolder(const std::string& locale) {
    locale_ = locale.empty() ? std::string(uloc_getDefault()) : locale;
    UErrorCode status = U_ZERO_ERROR;
    map_ = ucasemap_open(locale_.c_str(), 0, &status);
    if (U_FAILURE(status) || map_ == nullptr) throw std::runtime_error("ICU case map unavailable");
    char language[16] = {};
    status = U_ZERO_ERROR;
    uloc_getLanguage(locale_.c_str(), language, sizeof language, &status);
    const std::string lang = U_SUCCESS(status) ? language : "";
    // Turkish and Azeri lower-case ASCII 'I' to a dotless i, so the fast path is off there.
    asciiIsPlain_ = lang != "tr" && lang != "az";
}

CaseFolder::~CaseFolder() { ucasemap_close(map_); }

namespace {

// Lower-cases ASCII text eight bytes at a time; false (with `out` unspecified) as
// soon as a byte is not ASCII. Every cell's text passes here, nearly all of it ASCII.
bool lowerAscii(std::string_view text, std::string& out) {
    out.resize(text.size());
    const char* in = text.data();
    char* to = out.data();
    std::size_t i = 0;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, in + i, 8);
        if (w & kHigh) return false;
        // Per byte (all below 0x80, so no carries): the high bit of c + 0x3F is set
        // from 'A' up, that of c + 0x25 from 'Z' + 1 up; they differ exactly on A-Z.
        const std::uint64_t upper = ((w + 0x3F3F3F3F3F3F3F3Full) ^ (w + 0x2525252525252525ull)) & kHigh;
        w |= upper >> 2;
        std::memcpy(to + i, &w, 8);
    }
    for (; i < text.size(); ++i) {
        const char c = in[i];
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        to[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    return true;
}

}  // namespace

void CaseFolder::lowerInto(std::string_view text, std::string& out) const {
    if (asciiIsPlain_ && lowerAscii(text, out)) return;
    // Lower-casing can grow UTF-8 text (İ becomes i + U+0307): try a generous buffer,
    // then the exact size ICU asks for.
    out.resize(text.size() + text.size() / 2 + 16);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucasemap_utf8ToLower(map_, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                               static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(n));
            continue;
        }
        if (U_FAILURE(status)) break;
        out.resize(static_cast<std::size_t>(n));
        return;
    }
    out.assign(text);  // ICU refused (text over 2 GiB): compare it unfolded rather than not at all
}

std::string CaseFolder::lower(std::string_view text) const {
    std::string out;
    lowerInto(text, out);
    return out;
}

bool CaseFolder::contains(std::string_view text, std::string_view keyword) const {
    if (keyword.empty()) return false;
    return containsLowered(lower(text), lower(keyword));
}

const CaseFolder& DefaultFolder() {
    static const CaseFolder folder;
    return folder;
}

}  // namespace veskaro::rules
