#include <gtest/gtest.h>

#include <string>

#include "rules/cell_pattern.h"

using namespace veskaro::rules;

namespace {

bool finds(std::string_view keyword, std::string_view cell) {
    const CaseFolder& folder = DefaultFolder();
    CellFolder cells(folder);
    return CellPattern(CellPattern::Fold(keyword, folder)).matches(cells.fold(cell));
}

struct Case {
    const char* keyword;
    const char* cell;
    bool found;
};

void check(const char* what, std::initializer_list<Case> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(finds(c.keyword, c.cell), c.found) << what << ": " << c.keyword << " in " << c.cell;
}

}  // namespace

TEST(CellPattern, PlainKeywordsAreSubstrings) {
    check("plain", {
        {"total", "Grand TOTAL", true},
        {"TOTAL", "grand total", true},
        {"totals", "Grand TOTAL", false},
        {"", "anything", false},  // an empty keyword finds nothing
        {"a", "", false},
    });
}

TEST(CellPattern, Wildcards) {
    check("*", {
        {"quet*al", "QUETZAL Trading", true},
        {"quet*al", "the quetzal", true},
        {"quet*al", "quetal", true},            // a run of none
        {"quet*al", "alquet", false},           // in order
        {"*total", "Grand total", true},        // at the start or end: containment either way
        {"total*", "Grand total", true},
        {"*", "x", true},                       // every cell that holds text
        {"***", "x", true},
        {"*", "", false},
        {"a**b", "ab", true},                   // empty runs between stars
        {"a*b*c", "a c b", false},
        {"a*b*c", "acb bc", true},
    });
    check("?", {
        {"請求?", "請求書", true},
        {"請求?", "請求", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a𠮷c", true},                  // one code point, outside the basic plane too
        {"a??c", "a𠮷c", false},
        {"a?c", "aé c", false},
        {"?", "x", true},
        {"?", "", false},
        {"*a?c*", "xx a-c yy", true},
        {"?b", "ab", true},
        {"b?", "ab", false},
        {"a?c", "ab axc", true},                // the first place fails, a later one holds
        {"a?b?", "aab", false},
        {"?🙂?", "x🙂y", true},
    });
}

TEST(CellPattern, TildeMakesTheNextCharacterItself) {
    check("~", {
        {"~*", "a*b", true},
        {"~*", "ab", false},
        {"a~?", "a?", true},
        {"a~?", "ab", false},
        {"~~", "x~y", true},
        {"~~", "xy", false},
        {"50~%", "50% off", true},               // a ~ before any other character too
        {"50~%", "50~% off", false},
        {"a~", "a~", true},                      // a ~ at the end is itself
        {"a~", "a", false},
        {"~", "~", true},
        {"~*~?*x", "*?yx", true},
        {"~請求", "請求書", true},
    });
}

TEST(CellPattern, WidthAndLetterCaseFoldOnBothSides) {
    check("width", {
        {"ＱＵＥＴＺＡＬ", "quetzal", true},
        {"quetzal", "ＱＵＥＴＺＡＬ Ｔｒａｄｉｎｇ", true},
        {"Ｑuetzal", "QUETZAL", true},
        {"１２３", "No. 123", true},
        {"(株)", "（株）山田", true},
        {"カタカナ", "ｶﾀｶﾅ", true},
        {"ガ", "ｶﾞｽ", true},
        {"ﾊﾟﾝ", "パン", true},
        {"かたかな", "カタカナ", false},          // hiragana and katakana stay apart
        {"1", "①", false},                      // other compatibility forms too
        {"(株)", "㈱", false},
        {"ｸ*ﾄ", "クリスマスケーキ・ト", true},  // wildcards over folded text
        {"ｸﾞ?", "グラス", true},
        {"＊", "x", true},                      // a full-width star folds to a wildcard
        {"～＊", "5*", true},
    });
}

// Each part is looked for once, from where the one before ended: a keyword that
// cannot match a megabyte of one letter is answered in one pass per part, not by
// trying every way to place the stars.
TEST(CellPattern, ManyStarsOverALongCellStayLinear) {
    const std::string cell(1 << 20, 'a');
    const CellPattern pattern(CellPattern::Fold("*a*a*a*a*b", DefaultFolder()));
    EXPECT_FALSE(pattern.matches(cell));
    const CellPattern question(CellPattern::Fold("a?a?a?a?a?b", DefaultFolder()));
    EXPECT_FALSE(question.matches(cell));
    EXPECT_TRUE(CellPattern(CellPattern::Fold("*a*a*a*a*a", DefaultFolder())).matches(cell));
}

TEST(CellPattern, KeywordsFoldToOneForm) {
    const CaseFolder& folder = DefaultFolder();
    EXPECT_EQ(CellPattern::Fold("ＱＵＥＴ＊ａｌ", folder), "quet*al");
    EXPECT_EQ(CellPattern::Fold("ｶﾞ~?", folder), "ガ~?");
    EXPECT_TRUE(CellPattern(CellPattern::Fold("", folder)).findsNothing());
}
