#include "app/collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace veskaro::app {

namespace {

// Under the C/POSIX locale ICU picks en_US_POSIX, whose rules put every capital
// letter before every small one even when case is ignored; the root rules are what
// a user of that locale expects.
std::string collationLocale(const std::string& requested) {
    std::string id = requested.empty() ? uloc_getDefault() : requested;
    if (id == "en_US_POSIX" || id == "c" || id == "C" || id == "posix" || id == "POSIX") return "";
    return id;
}

}  // namespace

TextCollator::TextCollator(const std::string& locale) : locale_(collationLocale(locale)) {
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(locale_.c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator_ = ucol_open("", &status);
    }
    // Secondary strength: accents count, letter case does not.
    if (collator_) ucol_setStrength(collator_, UCOL_SECONDARY);
}

TextCollator::~TextCollator() {
    if (collator_) ucol_close(collator_);
}

int TextCollator::compare(std::string_view a, std::string_view b) const {
    if (!collator_) return a < b ? -1 : (b < a ? 1 : 0);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(collator_, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) return a < b ? -1 : (b < a ? 1 : 0);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

const TextCollator& DefaultCollator() {
    static const TextCollator collator;
    return collator;
}

}  // namespace veskaro::app
