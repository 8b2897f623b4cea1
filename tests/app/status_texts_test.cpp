// What the status bar and the tooltips say, in both languages: a run's end, and
// where a row's keywords were found.
#include <gtest/gtest.h>

#include <QString>

#include "app/status_texts.h"
#include "intake/language_table.h"

using veskaro::app::RunEnd;
using veskaro::worker::HitLocation;
using veskaro::worker::HitPlace;
using veskaro::worker::TsearchResult;

namespace {

constexpr int kJa = veskaro::intake::kLangJapanese;
constexpr int kEn = veskaro::intake::kLangEnglish;

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

struct RunCase {
    const char* name;
    RunEnd end;
    const char* english;
    const char* japanese;
};

TEST(StatusTexts, RunEnd) {
    const std::vector<RunCase> cases = {
        {"rows", {29, 0.44, false, {"total"}}, "29 rows in 0.4 s", "29 件 / 0.4 秒"},
        {"one row", {1, 12.0, false, {"total"}}, "1 row in 12.0 s", "1 件 / 12.0 秒"},
        {"nothing", {0, 0.04, false, {"total"}}, "0 rows in 0.0 s", "0 件 / 0.0 秒"},
        {"cancelled keeps its rows", {3, 1.24, true, {"total"}}, "Cancelled: 3 rows in 1.2 s so far",
         "キャンセルしました（3 件 / 1.2 秒）"},
        // The blank only explains an empty list.
        {"joined keyword with rows", {2, 0.5, false, {"請求\u3000書"}}, "2 rows in 0.5 s", "2 件 / 0.5 秒"},
        {"joined keyword, nothing found", {0, 0.5, false, {"total", "請求\u3000書"}},
         "0 rows in 0.5 s. A full-width blank does not separate keywords: \u201C請求\u3000書\u201D is one "
         "keyword; separate with an ASCII blank.",
         "0 件 / 0.5 秒。全角スペースはキーワードの区切りになりません（「請求\u3000書」で1つのキーワード）。"
         "半角スペースで区切ってください。"},
        {"joined keyword, cancelled", {0, 0.5, true, {"a\u3000b"}}, "Cancelled: 0 rows in 0.5 s so far",
         "キャンセルしました（0 件 / 0.5 秒）"},
        // Where the rows came from goes with the counts, ahead of any advice.
        {"from the index", {29, 0.04, false, {"total"}, true}, "29 rows in 0.0 s (from the index)",
         "29 件 / 0.0 秒（インデックスから）"},
        {"from the index, cancelled", {3, 1.24, true, {"total"}, true},
         "Cancelled: 3 rows in 1.2 s so far (from the index)", "キャンセルしました（3 件 / 1.2 秒）（インデックスから）"},
        {"from the index, joined keyword", {0, 0.5, false, {"請求\u3000書"}, true},
         "0 rows in 0.5 s (from the index). A full-width blank does not separate keywords: \u201C請求\u3000書\u201D "
         "is one keyword; separate with an ASCII blank.",
         "0 件 / 0.5 秒（インデックスから）。全角スペースはキーワードの区切りになりません（「請求\u3000書」で1つのキーワード）。"
         "半角スペースで区切ってください。"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(veskaro::app::RunEndText(kEn, c.end).toStdString(), c.english);
        EXPECT_EQ(veskaro::app::RunEndText(kJa, c.end).toStdString(), c.japanese);
    }
}

struct WhereCase {
    const char* name;
    std::vector<HitLocation> where;
    bool hidden;
    const char* english;
    const char* japanese;
};

TEST(StatusTexts, WhereOnOneLine) {
    const std::string long39 = repeated("請", 39);
    const std::vector<WhereCase> cases = {
        {"cell", {{"no", HitPlace::Cell, "B5", "請求書 No.123"}}, false, "B5 請求書 No.123", "B5 請求書 No.123"},
        {"shape", {{"total", HitPlace::Shape, "C3", "TextBox 1"}}, false, "[TextBox 1]", "[TextBox 1]"},
        {"note", {{"total", HitPlace::Note, "D4", "Comment 1"}}, false, "note D4", "メモ D4"},
        {"sheet name", {{"total", HitPlace::SheetName, "", ""}}, false, "sheet name", "シート名"},
        {"file name", {{"total", HitPlace::FileName, "", ""}}, false, "file name", "ファイル名"},
        {"hidden sheet", {{"x", HitPlace::Cell, "A1", "x"}}, true, "A1 x (hidden sheet)", "A1 x （非表示のシート）"},
        {"each keyword in order",
         {{"sheet", HitPlace::SheetName, "", ""}, {"a", HitPlace::Cell, "A1", "a b"},
          {"c", HitPlace::Shape, "B2", "Oval 2"}},
         false, "sheet: sheet name  |  a: A1 a b  |  c: [Oval 2]", "sheet: シート名  |  a: A1 a b  |  c: [Oval 2]"},
        // Cut by code points: a character outside the BMP stays whole.
        {"cut to 40 code points", {{"x", HitPlace::Cell, "A1", long39 + "\U0001F600tail"}}, false, nullptr, nullptr},
        {"breaks become blanks", {{"x", HitPlace::Cell, "A1", "one\ntwo\tthree"}}, false, "A1 one two three",
         "A1 one two three"},
        {"no places", {}, true, "", ""},
    };
    for (const WhereCase& c : cases) {
        SCOPED_TRACE(c.name);
        TsearchResult row;
        row.where = c.where;
        row.sheetHidden = c.hidden;
        const std::string english = veskaro::app::WhereText(kEn, row, 40).toStdString();
        if (!c.english) {
            EXPECT_EQ(english, "A1 " + long39 + "\U0001F600\u2026");
            continue;
        }
        EXPECT_EQ(english, c.english);
        EXPECT_EQ(veskaro::app::WhereText(kJa, row, 40).toStdString(), c.japanese);
    }
}

// The tooltip's lines keep each cell's text whole, its breaks too; a text the run
// cut to its limit says it goes on.
TEST(StatusTexts, WhereLinesKeepTheWholeText) {
    TsearchResult row;
    const std::string limit = repeated("あ", static_cast<int>(veskaro::worker::kHitTextLimit));
    row.where = {{"a", HitPlace::Cell, "A1", "line one\nline two " + repeated("x", 60)},
                 {"b", HitPlace::Cell, "B9", limit},
                 {"c", HitPlace::Note, "C3", "Comment 1"}};
    row.sheetHidden = true;
    const QStringList lines = veskaro::app::WhereLines(kEn, row);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].toStdString(), "a: A1 line one\nline two " + repeated("x", 60));
    EXPECT_EQ(lines[1].toStdString(), "b: B9 " + limit + "\u2026");
    EXPECT_EQ(lines[2].toStdString(), "c: note C3");
    EXPECT_EQ(lines[3].toStdString(), "(hidden sheet)");
    EXPECT_TRUE(veskaro::app::WhereLines(kEn, TsearchResult{}).isEmpty());
}

// The index's own words stay as it gave them; only the name before them follows
// the language.
TEST(StatusTexts, IndexNotice) {
    const std::string notice = "the index is off for this search: unable to open database file";
    EXPECT_EQ(veskaro::app::IndexNoticeText(kEn, notice).toStdString(), "Index: " + notice);
    EXPECT_EQ(veskaro::app::IndexNoticeText(kJa, notice).toStdString(), "インデックス: " + notice);
}

TEST(StatusTexts, HiddenSheetOpened) {
    EXPECT_EQ(veskaro::app::HiddenSheetOpenedText(kEn, "Old").toStdString(),
              "Sheet 'Old' is hidden: the viewer shows another sheet");
    EXPECT_EQ(veskaro::app::HiddenSheetOpenedText(kJa, "旧").toStdString(),
              "シート「旧」は非表示です。ビューアには別のシートが表示されます");
}

}  // namespace
