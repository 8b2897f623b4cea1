/*
 * Checks that both language tables have the full row count and that chosen row numbers still give
 * the expected texts.
 */
#include <gtest/gtest.h>

#include "intake/language_table.h"

using namespace veskaro::intake;

TEST(LanguageTable, BothTablesHaveEveryRow) {
    const auto& ja = LanguageTable(kLangJapanese);
    const auto& en = LanguageTable(kLangEnglish);
    // Asserted because the indexing below would overrun a shorter table.
    ASSERT_EQ(ja.size(), static_cast<std::size_t>(kLanguageRows));
    ASSERT_EQ(en.size(), static_cast<std::size_t>(kLanguageRows));
    EXPECT_EQ(en[3], "Select retrieved item.");
    EXPECT_EQ(en[19], "Japanese(日本語)");
    EXPECT_EQ(ja[38], "処理中");
    EXPECT_EQ(LanguageTable(7)[29], "検索");  // anything but English is Japanese
}
