#include <gtest/gtest.h>

#include "rules/containment.h"
#include "rules/match_label.h"

using namespace veskaro::rules;

TEST(Containment, LowerCasedSubstring) {
    const CaseFolder folder("en");
    struct Case {
        const char* text;
        const char* keyword;
        bool contained;
    };
    const Case cases[] = {
        {"Grand TOTAL", "total", true},
        {"grand total", "TOTAL", true},
        {"ΣΟΦΙΑ", "σοφια", true},
        {"ＡＢＣ", "ａｂｃ", true},  // full-width letters fold to full-width
        {"ＡＢＣ", "abc", false},
        {"請求書", "請求", true},
        {"abc", "", false},           // an empty keyword is in nothing
        {"", "a", false},
        {"straße", "STRASSE", false},  // lower-casing, not case folding
    };
    for (const auto& c : cases) EXPECT_EQ(folder.contains(c.text, c.keyword), c.contained) << c.text << "/" << c.keyword;
}

TEST(Containment, FollowsTheLocale) {
    // In Turkish, I lower-cases to a dotless ı, so "I" does not contain "i".
    EXPECT_FALSE(CaseFolder("tr").contains("KIRMIZI", "kirmizi"));
    EXPECT_TRUE(CaseFolder("en").contains("KIRMIZI", "kirmizi"));
    EXPECT_TRUE(CaseFolder("tr").contains("KIRMIZI", "kırmızı"));
}

// ASCII text takes a path of its own, a word at a time: every ASCII byte at every
// place in a word must come out as ICU would make it, and text that turns non-ASCII
// after a few words must still go to ICU as a whole.
TEST(Containment, AsciiPathLowersEveryByteAsIcuDoes) {
    const CaseFolder folder("en");
    std::string all;
    for (int c = 0; c < 128; ++c) all += static_cast<char>(c);
    std::string expected;
    for (const char c : all) expected += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    std::string out;
    for (std::size_t shift = 0; shift < 8; ++shift) {
        const std::string pad(shift, 'Q');
        folder.lowerInto(pad + all, out);
        EXPECT_EQ(out, std::string(shift, 'q') + expected) << "shifted by " << shift;
    }
    const std::pair<const char*, const char*> mixed[] = {
        {"ABCDEFGHIJKLMNOPÉ", "abcdefghijklmnopé"},
        {"ABCDEFGHİ", "abcdefghi\u0307"},
        {"ΣΟΦΙΑ ABCDEFGH", "σοφια abcdefgh"},
        {"", ""},
    };
    for (const auto& [text, lowered] : mixed) {
        folder.lowerInto(text, out);
        EXPECT_EQ(out, lowered) << text;
    }
}

TEST(MatchLabel, FirstContainedKeywordInListOrder) {
    const CaseFolder folder("en");
    const std::vector<std::string> words = {"xyz", "Report", "2026"};
    EXPECT_EQ(MatchLabel("report-2026.xlsx", kBookTemplate, words, folder), "book[Report]");
    EXPECT_EQ(MatchLabel("2026.xlsx", kSheetTemplate, words, folder), "sheet[2026]");
    EXPECT_EQ(MatchLabel("other.xlsx", kBookTemplate, words, folder), "");
    EXPECT_EQ(MatchLabel("a.xlsx", kBookTemplate, {"xls"}, folder), "book[xls]");  // the extension counts
}
