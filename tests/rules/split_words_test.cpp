/*
 * Checks the two splitters: SplitWords cuts keywords at a delimiter with rules for quotes and
 * control codes, and SplitLines cuts a memo at line breaks. SplitWords writes to a list the caller
 * supplies and throws when there is none, while SplitLines returns its list.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "rules/split_words.h"

using namespace veskaro::rules;
using Words = std::vector<std::string>;

TEST(SplitWords, KeywordRules) {
    struct Case {
        const char* name;
        // A std::string with an explicit length, since a plain literal would already stop at the
        // NUL and leave that case untested.
        std::string text;
        Words words;
    };
    const Case cases[] = {
        {"blank separates", "abc def", {"abc", "def"}},
        {"runs of control codes separate", "abc \t\r\n\x01 def", {"abc", "def"}},
        {"ideographic blank does not separate", "請求\u3000書", {"請求\u3000書"}},
        {"only ideographic blanks are a keyword", "\u3000\u3000", {"\u3000\u3000"}},
        {"quoted phrase keeps its blank", "\"abc def\" ghi", {"abc def", "ghi"}},
        {"doubled quote inside quotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"unclosed quote runs to the end", "\"abc def", {"abc def"}},
        {"character after closing quote starts a keyword", "\"ab\"cd", {"ab", "cd"}},
        {"quote inside a plain word is ordinary", "ab\"cd", {"ab\"cd"}},
        {"empty quotes give an empty keyword", "\"\" abc", {"", "abc"}},
        {"case and duplicates kept", "Abc abc Abc", {"Abc", "abc", "Abc"}},
        {"empty text", "", {}},
        {"NUL ends the text", std::string("ab\0cd", 5), {"ab"}},
    };
    for (const auto& c : cases) {
        // The old item must be gone afterwards: the call replaces the list's content and does not
        // append.
        Words out{"stale"};
        SplitWords(' ', c.text, &out);
        EXPECT_EQ(out, c.words) << c.name;
    }
}

TEST(SplitWords, OtherDelimiterAtTheEndAddsAnEmptyItem) {
    Words out;
    // With a comma the place after the last delimiter counts as an item, so "a,b," gives three.
    SplitWords(',', "a,b,", &out);
    EXPECT_EQ(out, (Words{"a", "b", ""}));
    // Blanks around an item are dropped even when the delimiter is a comma.
    SplitWords(',', "a , b", &out);
    EXPECT_EQ(out, (Words{"a", "b"}));
}

TEST(SplitWords, MissingListIsAnAssertion) {
    try {
        SplitWords(' ', "abc", nullptr);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        // EXPECT_STREQ compares the characters; EXPECT_EQ would compare two pointers.
        EXPECT_STREQ(e.what(), "アサートの失敗");
    }
}

TEST(SplitLines, MemoLinesBecomeEntries) {
    struct Case {
        std::string text;
        Words lines;
    };
    // \r\n, \r and \n each end one line. "\n" therefore gives one empty line and "" gives none,
    // and blanks are not trimmed.
    const Case cases[] = {
        {"/a\r\n/b", {"/a", "/b"}},
        {"/a\n\n\n", {"/a", "", ""}},  // a final break adds no entry
        {"/a\r/b\n/c", {"/a", "/b", "/c"}},
        {"", {}},
        {"\n", {""}},
        {"  ", {"  "}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}
