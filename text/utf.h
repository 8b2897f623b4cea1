#pragma once
// UTF-8 <-> UTF-16 without a locale, through ICU's code point macros. Strings are
// UTF-8 everywhere in the program; UTF-16 is what the list counts and what binary
// formats store.
#include <string>
#include <string_view>

namespace veskaro::text {

// Appends one code point as UTF-8; surrogates and values past U+10FFFF are skipped.
void AppendUtf8(std::string& out, char32_t cp);
// Each byte that starts no well-formed sequence becomes one U+FFFD, so a cut
// sequence gives as many replacements as it has bytes.
std::u16string ToUtf16(std::string_view utf8);
// A lone surrogate, which has no UTF-8 form, becomes U+FFFD.
std::string ToUtf8(std::u16string_view utf16);
// The first `limit` code points of UTF-8 text (all of it when shorter).
std::string_view CutToCodePoints(std::string_view text, std::size_t limit);

}  // namespace veskaro::text
