#pragma once
// Text helpers whose counts are UTF-16 code units, as the result list and the
// hit labels count them. Strings are UTF-8 everywhere else in the program.
#include <cstdint>
#include <string>
#include <string_view>

namespace veskaro::rules {

// The first `size` UTF-16 code units of `str` (all of it when shorter).
std::string LeftStr(std::string_view str, std::uint16_t size);
// The last `size` UTF-16 code units of `str` (all of it when shorter).
std::string RightStr(std::string_view str, std::uint16_t size);
// Replaces each occurrence of `before`, scanning on after the replaced text, so an
// inserted `after` is never scanned again. Empty `before` leaves `str` unchanged.
std::string Replace(std::string_view str, std::string_view before, std::string_view after);
// Removes leading and trailing characters with codes up to 32.
std::string_view Trim(std::string_view str);

// Appends one code point as UTF-8; surrogates and values past U+10FFFF are skipped.
void AppendUtf8(std::string& out, char32_t cp);
// UTF-8 <-> UTF-16 without a locale; malformed UTF-8 bytes become U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

}  // namespace veskaro::rules
