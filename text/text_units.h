#pragma once
// Text helpers whose counts are UTF-16 code units, as the result list and the
// hit labels count them. Strings are UTF-8 everywhere else in the program.
#include <cstdint>
#include <string>
#include <string_view>

#include "text/utf.h"

namespace veskaro::text {

// The first `size` UTF-16 code units of `str` (all of it when shorter).
std::string LeftStr(std::string_view str, std::uint16_t size);
// The last `size` UTF-16 code units of `str` (all of it when shorter).
std::string RightStr(std::string_view str, std::uint16_t size);
// Replaces each occurrence of `before`, scanning on after the replaced text, so an
// inserted `after` is never scanned again. Empty `before` leaves `str` unchanged.
std::string Replace(std::string_view str, std::string_view before, std::string_view after);
// Removes leading and trailing characters with codes up to 32.
std::string_view Trim(std::string_view str);

}  // namespace veskaro::text
