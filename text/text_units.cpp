/*
 * Cuts, replaces and trims UTF-8 text; the two cuts go through UTF-16 and back to count code
 * units, while replacing and trimming work on the bytes directly.
 */
#include "text/text_units.h"

namespace veskaro::text {

std::string LeftStr(std::string_view str, std::uint16_t size) {
    const std::u16string u = ToUtf16(str);
    if (u.size() <= size) return std::string(str);
    // A cut inside a surrogate pair leaves half of it, which ToUtf8 turns into U+FFFD.
    return ToUtf8(std::u16string_view(u).substr(0, size));
}

std::string RightStr(std::string_view str, std::uint16_t size) {
    const std::u16string u = ToUtf16(str);
    if (u.size() <= size) return std::string(str);
    return ToUtf8(std::u16string_view(u).substr(u.size() - size));
}

std::string Replace(std::string_view str, std::string_view before, std::string_view after) {
    // An empty `before` would be found at `from` again and again, and the loop would never end.
    if (before.empty()) return std::string(str);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = str.find(before, from)) != std::string_view::npos;) {
        out.append(str.substr(from, at - from));
        out.append(after);
        from = at + before.size();
    }
    out.append(str.substr(from));
    return out;
}

std::string_view Trim(std::string_view str) {
    std::size_t b = 0, e = str.size();
    while (b < e && static_cast<unsigned char>(str[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(str[e - 1]) <= 32) --e;
    return str.substr(b, e - b);
}

}  // namespace veskaro::text
