/*
 * Checks the small text helpers and the fixed formats for size and time. LeftStr and RightStr
 * count UTF-16 units although the strings are UTF-8, Replace and Trim work on content, and
 * SizeText and TimeText pad their numbers so that every result in these tables has the same width
 * as its neighbours.
 */
#include <gtest/gtest.h>

#include "rules/result_text.h"
#include "rules/text_units.h"

using namespace veskaro::rules;

TEST(TextUnits, LeftAndRightCountUtf16Units) {
    struct Case {
        std::string text;
        std::uint16_t size;
        std::string left, right;
    };
    // A size beyond the text gives the whole text. In the fifth case 12 blanks and 4 digits make
    // 16 units, so the right 12 are 8 blanks and the digits. In the last, 3 units are one letter
    // and the emoji's two.
    const Case cases[] = {
        {"abc", 5, "abc", "abc"},
        {"abc", 0, "", ""},
        {"", 1, "", ""},
        {"[abc] ", 1, "[", " "},
        {"            1234", 12, "            ", "        1234"},
        {"請求書", 2, "請求", "求書"},
        {"a😀b", 3, "a😀", "😀b"},  // the emoji is two UTF-16 units
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeftStr(c.text, c.size), c.left) << c.text << " " << c.size;
        EXPECT_EQ(RightStr(c.text, c.size), c.right) << c.text << " " << c.size;
    }
}

TEST(TextUnits, ReplaceScansOnAfterEachReplacement) {
    struct Case {
        std::string str, before, after, expected;
    };
    // In "aaa" each of the three letters becomes "aa", which gives six; scanning the inserted text
    // again would never end.
    const Case cases[] = {
        {"book[%%skey%%]", "%%skey%%", "abc", "book[abc]"},
        {"aaa", "a", "aa", "aaaaaa"},           // inserted text is not scanned again
        {"abab", "ab", "", ""},
        {"abc", "", "x", "abc"},                // empty Before leaves the text alone
        {"abc", "zz", "x", "abc"},
        {"%%skey%%%%skey%%", "%%skey%%", "%%skey%%", "%%skey%%%%skey%%"},
        {"ABC", "b", "x", "ABC"},               // case-sensitive
    };
    for (const auto& c : cases) EXPECT_EQ(Replace(c.str, c.before, c.after), c.expected) << c.str;
}

TEST(TextUnits, TrimRemovesCodesUpTo32Only) {
    EXPECT_EQ(Trim(" \t\r\n abc \x01"), "abc");
    // In UTF-8 this blank is the bytes E3 80 80, which are above 32 only when read as unsigned.
    EXPECT_EQ(Trim("\u3000abc\u3000"), "\u3000abc\u3000");  // ideographic blank stays
    EXPECT_EQ(Trim("   "), "");
}

TEST(ResultText, SizeIsRightAlignedInTwelveCharacters) {
    struct Case {
        std::int32_t size;
        std::string text;
    };
    // The lowest value takes 11 characters with its sign, so even that keeps one blank in front.
    // It is written as a subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {0, "           0"},
        {999, "         999"},
        {1000, "        1000"},
        {2147483647, "  2147483647"},
        {-2147483647 - 1, " -2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(SizeText(c.size), c.text);
    // Sizes of 2 GiB and more show their low 32 bits as a signed number.
    EXPECT_EQ(LowSize32(2147483648ull), -2147483647 - 1);
    // 4294967296 is 2 to the 32nd, so it drops out and leaves 5.
    EXPECT_EQ(LowSize32(4294967296ull + 5), 5);
    // Fixed width makes text order numeric order.
    EXPECT_LT(SizeText(999), SizeText(1000));
}

TEST(ResultText, TimeHasLeadingZerosAndNoMilliseconds) {
    // The fields run from year to second, and single digits are padded: 9, 5, 7 becomes 09:05:07.
    EXPECT_EQ(TimeText({2012, 12, 20, 9, 5, 7}), "2012/12/20 09:05:07");
    EXPECT_EQ(TimeText({2026, 1, 2, 23, 59, 0}), "2026/01/02 23:59:00");
}
