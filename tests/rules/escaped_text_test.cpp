#include <gtest/gtest.h>

#include "rules/escaped_text.h"

using namespace veskaro::rules;

TEST(EscapedText, FieldsAndTerminalTexts) {
    struct Case {
        std::string text;
        std::string field;
        std::string terminal;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        // Ordinary texts, UTF-8 and bytes that are not UTF-8 included, stay as they are.
        {"Invoice 2026.xlsx", "Invoice 2026.xlsx", "Invoice 2026.xlsx"},
        {"請求書 ", "請求書 ", "請求書 "},
        {"caf\xe9", "caf\xe9", "caf\xe9"},
        {"", "", ""},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd", "a\\tb\\nc\\rd"},
        // The escape character itself, so "\n" in a name cannot pass for a line break.
        {"a\\nb", "a\\\\nb", "a\\\\nb"},
        {"\r\n", "\\r\\n", "\\r\\n"},
        // Other controls mean nothing to a field, but move a terminal's cursor.
        {"\x1b[2J\x07", "\x1b[2J\x07", "\\x1b[2J\\x07"},
        {"x\x7fy\x01", "x\x7fy\x01", "x\\x7fy\\x01"},
        {"a\0b"s, "a\0b"s, "a\\x00b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapedField(c.text), c.field) << c.text;
        EXPECT_EQ(EscapedForTerminal(c.text), c.terminal) << c.text;
    }
}

TEST(EscapedText, ClipboardCellsKeepTheirColumns) {
    struct Case {
        std::string text;
        std::string cell;
    };
    const Case cases[] = {
        // Ordinary texts keep their padding and their inner quotes.
        {"Invoice ", "Invoice "},
        {"         512", "         512"},
        {"say \"hi\"", "say \"hi\""},
        {"", ""},
        {"a\tb ", "\"a\tb \""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"a\t\"q\"", "\"a\t\"\"q\"\"\""},
        // A leading quote would start a quoted cell and lose its quotes.
        {"\"quoted\" x", "\"\"\"quoted\"\" x\""},
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClipboardCell(c.text), c.cell) << c.text;
}
