#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include "rules/containment.h"
#include "rules/match_label.h"

using namespace veskaro::rules;

TEST(Containment, LowerCasedSubstring) {
    const CaseFolder& folder = DefaultFolder();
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
        // Each character is lowered on its own, as the spreadsheet platform does:
        {"ΟΔΟΣΑ", "ΟΔΟΣ", true},      // Σ is σ at a word's end too
        {"οδοσ", "ΟΔΟΣ", true},
        {"ΟΔΟΣ", "οδος", false},      // a final ς typed in the keyword is another letter
        {"οδος", "ΟΔΟΣ", false},
        {"İstanbul", "istanbul", true},  // İ is a plain i, not i with a combining dot
        {"İSTANBUL", "istanbul", true},
        {"istanbul", "İSTANBUL", true},
        {"KIRMIZI", "kirmizi", true},    // I is i whatever the locale
        {"KIRMIZI", "kırmızı", false},
        {"kırmızı", "KIRMIZI", false},
        {"STRAẞE", "straße", true},      // the capital sharp s lowers to ß
        {"straße", "STRASSE", false},    // lower-casing, not case folding
        {"ȺB", "ⱥb", true},              // lowering that grows the text
    };
    for (const auto& c : cases) EXPECT_EQ(folder.contains(c.text, c.keyword), c.contained) << c.text << "/" << c.keyword;
}

// The process's locale has no say: a Turkish default must not turn I into ı.
TEST(Containment, SameInEveryLocale) {
    const std::string before = uloc_getDefault();
    for (const char* locale : {"tr_TR", "az", "lt", "el_GR", "en_US"}) {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(locale, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << locale;
        EXPECT_TRUE(DefaultFolder().contains("KIRMIZI", "kirmizi")) << locale;
        EXPECT_FALSE(DefaultFolder().contains("KIRMIZI", "kırmızı")) << locale;
        EXPECT_TRUE(DefaultFolder().contains("ΟΔΟΣΑ", "ΟΔΟΣ")) << locale;
        EXPECT_EQ(DefaultFolder().lower("İÌ"), "iì") << locale;  // no dots added in Lithuanian either
    }
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(before.c_str(), &status);
}

// ASCII text takes a path of its own, a word at a time: every ASCII byte at every
// place in a word must come out as ICU would make it, and text that turns non-ASCII
// after a few words must still be lowered as a whole.
TEST(Containment, AsciiPathLowersEveryByteAsIcuDoes) {
    const CaseFolder& folder = DefaultFolder();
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
        {"ABCDEFGHİ", "abcdefghi"},
        {"ΣΟΦΙΑ ABCDEFGH", "σοφια abcdefgh"},
        {"", ""},
    };
    for (const auto& [text, lowered] : mixed) {
        folder.lowerInto(text, out);
        EXPECT_EQ(out, lowered) << text;
    }
}

TEST(MatchLabel, FirstContainedKeywordInListOrder) {
    const CaseFolder& folder = DefaultFolder();
    const std::vector<std::string> words = {"xyz", "Report", "2026"};
    EXPECT_EQ(MatchLabel("report-2026.xlsx", kBookTemplate, words, folder), "book[Report]");
    EXPECT_EQ(MatchLabel("2026.xlsx", kSheetTemplate, words, folder), "sheet[2026]");
    EXPECT_EQ(MatchLabel("other.xlsx", kBookTemplate, words, folder), "");
    EXPECT_EQ(MatchLabel("a.xlsx", kBookTemplate, {"xls"}, folder), "book[xls]");  // the extension counts
    EXPECT_EQ(MatchLabel("İZMİR ΟΔΟΣ.xlsx", kBookTemplate, {"οδος", "izmir"}, folder), "book[izmir]");
}
