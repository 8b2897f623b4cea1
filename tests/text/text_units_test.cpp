/*
 * Pins down how UTF-8 text is cut, replaced, trimmed and converted to and from UTF-16, with
 * literal tables of input and result. The unit of counting differs: LeftStr and RightStr take
 * UTF-16 units, CutToCodePoints takes whole code points. Bad input is handled in two ways: the
 * conversions put U+FFFD in its place, while AppendUtf8 leaves a bad code point out.
 */
#include <gtest/gtest.h>

#include "text/text_units.h"

using namespace veskaro::text;

TEST(TextUnits, LeftAndRightCountUtf16Units) {
    struct Case {
        std::string text;
        std::uint16_t size;
        std::string left, right;
    };
    // A size beyond the end gives the whole text. For "a😀b" and 3, the left part is one unit for a
    // plus two for the emoji; the right part is the same two plus one for b.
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
    // In "aaa" the search goes on behind each inserted "aa", so three letters become six; scanning
    // the inserted text again would never end.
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
    // Blank, tab, carriage return, line feed and \x01 all have codes of at most 32 and go from
    // both ends; U+3000 lies far above that.
    EXPECT_EQ(Trim(" \t\r\n abc \x01"), "abc");
    EXPECT_EQ(Trim("\u3000abc\u3000"), "\u3000abc\u3000");  // ideographic blank stays
    EXPECT_EQ(Trim("   "), "");
}

TEST(Utf, MalformedUtf8GivesOneReplacementPerByte) {
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    // Some literals are split because \x takes every hex digit that follows: "\x81b" would be read
    // as a single escape. In the first row the b after the cut sequence must survive.
    const Case cases[] = {
        {"a\xE3\x81" "b", u"a\uFFFD\uFFFDb"},  // a cut sequence: one per byte, not one for all
        {"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFF" "a", u"\uFFFDa"},
        {"請😀", u"請😀"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToUtf16(c.bytes), c.units) << c.bytes;
}

TEST(Utf, LoneSurrogatesBecomeReplacementsAndBadCodePointsAreSkipped) {
    // A letter stands between the two surrogates, so they cannot form a pair and each is replaced
    // by itself. The next line has a true pair, which becomes one four-byte character.
    EXPECT_EQ(ToUtf8(u"a\xD800" u"b\xDC00"), "a\uFFFDb\uFFFD");
    EXPECT_EQ(ToUtf8(u"\xD83D\xDE00"), "😀");
    std::string out;
    // The casts are needed because a character literal cannot name a surrogate or a value past
    // U+10FFFF. Both are dropped without a trace, and the characters after them still arrive.
    for (char32_t cp : {U'a', char32_t(0xD800), char32_t(0x110000), U'é', U'😀'}) AppendUtf8(out, cp);
    EXPECT_EQ(out, "aé😀");
}

TEST(Utf, TextIsCutAtWholeCodePoints) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string cut;
    };
    // "a😀b" cut at 2 keeps the emoji, where LeftStr needs a size of 3 for the same result.
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"請求書 2026", 2, "請求"},
        {"a😀b", 2, "a😀"},  // four bytes, one code point
        {"xyz", 0, ""},
        {"", 3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(veskaro::text::CutToCodePoints(c.text, c.limit), c.cut) << c.text << " " << c.limit;
}
