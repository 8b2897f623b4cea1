#include <gtest/gtest.h>

#include "rules/containment.h"
#include "rules/language_table.h"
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

TEST(MatchLabel, FirstContainedKeywordInListOrder) {
    const CaseFolder folder("en");
    const std::vector<std::string> words = {"xyz", "Report", "2026"};
    EXPECT_EQ(MatchLabel("report-2026.xlsx", kBookTemplate, words, folder), "book[Report]");
    EXPECT_EQ(MatchLabel("2026.xlsx", kSheetTemplate, words, folder), "sheet[2026]");
    EXPECT_EQ(MatchLabel("other.xlsx", kBookTemplate, words, folder), "");
    EXPECT_EQ(MatchLabel("a.xlsx", kBookTemplate, {"xls"}, folder), "book[xls]");  // the extension counts
}

TEST(LanguageTable, BothTablesHaveEveryRow) {
    const auto& ja = LanguageTable(kLangJapanese);
    const auto& en = LanguageTable(kLangEnglish);
    ASSERT_EQ(ja.size(), static_cast<std::size_t>(kLanguageRows));
    ASSERT_EQ(en.size(), static_cast<std::size_t>(kLanguageRows));
    EXPECT_EQ(en[3], "Select retrieved item.");
    EXPECT_EQ(en[19], "Japanese(日本語)");
    EXPECT_EQ(ja[38], "処理中");
    EXPECT_EQ(LanguageTable(7)[29], "検索");  // anything but English is Japanese
}
