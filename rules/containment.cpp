#include "rules/containment.h"

#include <unicode/ucasemap.h>
#include <unicode/uloc.h>

#include <stdexcept>

namespace veskaro::rules {

namespace {

bool isAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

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

void CaseFolder::lowerInto(std::string_view text, std::string& out) const {
    if (asciiIsPlain_ && isAscii(text)) {
        out.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        }
        return;
    }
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
