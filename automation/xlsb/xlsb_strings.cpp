#include "automation/xlsb/xlsb_strings.h"

#include "automation/book/bounded_text.h"
#include "automation/book/limits.h"
#include "text/utf.h"

namespace veskaro::automation::xlsb {

namespace {

constexpr std::uint32_t kNullString = 0xFFFFFFFFu;
constexpr char32_t kReplacement = 0xFFFD;

bool readCounted(RecordCursor& cursor, std::uint32_t count, std::string& utf8) {
    utf8.clear();
    // The count is checked against the record before anything is read or allocated.
    if (count > cursor.remaining() / 2) return false;
    std::span<const unsigned char> bytes;
    cursor.take(std::size_t{count} * 2, bytes);
    appendUtf16(utf8, bytes);
    return true;
}

}  // namespace

void appendUtf16(std::string& utf8, std::span<const unsigned char> bytes) {
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t k) { return char16_t(bytes[2 * k] | (bytes[2 * k + 1] << 8)); };
    for (std::size_t k = 0; k < units; ++k) {
        // Each code point adds at most 4 bytes: stop before the text would pass the limit.
        if (utf8.size() + 4 > kMaxTextBytes) return;
        const char16_t u = unit(k);
        if (u < 0x80) {
            utf8.push_back(static_cast<char>(u));
        } else if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
            text::AppendUtf8(utf8, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(unit(k + 1)) - 0xDC00));
            ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            text::AppendUtf8(utf8, kReplacement);
        } else {
            text::AppendUtf8(utf8, u);
        }
    }
}

bool readWideString(RecordCursor& cursor, std::string& utf8) {
    std::uint32_t count = 0;
    return cursor.u32(count) && readCounted(cursor, count, utf8);
}

bool readNullableWideString(RecordCursor& cursor, std::string& utf8) {
    std::uint32_t count = 0;
    if (!cursor.u32(count)) return false;
    if (count == kNullString) {
        utf8.clear();
        return true;
    }
    return readCounted(cursor, count, utf8);
}

bool readRichString(RecordCursor& cursor, std::string& utf8) {
    std::uint8_t flags = 0;
    return cursor.u8(flags) && readWideString(cursor, utf8);
}

}  // namespace veskaro::automation::xlsb
