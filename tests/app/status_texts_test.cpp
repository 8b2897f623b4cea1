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

// Both ids come from the language table itself. Each test passes them to the text functions
// directly, so no window and no saved setting takes part in choosing the language.
constexpr int kJa = veskaro::intake::kLangJapanese;
constexpr int kEn = veskaro::intake::kLangEnglish;

// Appends whole pieces, so a multi-byte character is never split: 39 times "請" is 39 code points
// but 117 bytes of UTF-8. A count of zero or less gives an empty string.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// One finished run and the line expected for it in each language. The braces in the tables fill
// `end` by position: rows, seconds, cancelled, keywords, then whether the rows came from the
// index. Reordering the members of RunEnd would therefore change what the cases mean.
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
        // EXPECT_EQ lets the loop go on after a mismatch, so one run can report several cases; the
        // trace tells which case each message belongs to.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(veskaro::app::RunEndText(kEn, c.end).toStdString(), c.english);
        EXPECT_EQ(veskaro::app::RunEndText(kJa, c.end).toStdString(), c.japanese);
    }
}

// The places of one row and the line expected for them. A null `english` marks the case whose
// expected text is put together in the test, because it is built from a repeated character.
struct WhereCase {
    const char* name;
    std::vector<HitLocation> where;
    bool hidden;
    const char* english;
    const char* japanese;
};

// A single place stands without its keyword; with several, each gets "keyword: " before it and
// they are joined by "  |  " in the order given. A cell shows address and text, a note its address
// but not its name, and a shape its name in brackets but not its address, so C3 does not appear
// for "TextBox 1".
TEST(StatusTexts, WhereOnOneLine) {
    // With 39 characters in front, the emoji is the 40th code point and just fits the limit of 40.
    // In QString's UTF-16 it takes units 40 and 41, so a cut after 40 units would leave half a
    // surrogate pair. The expected line keeps the emoji, drops "tail" and ends in an ellipsis.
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
        // The null pointer must not reach the comparisons below, since comparing a std::string
        // with a null char pointer is undefined; `continue` sees to that and also leaves out the
        // Japanese check for this case.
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
    // Exactly as long as the limit, which is how a text cut by the run looks. That length alone
    // earns it the ellipsis expected on line "b"; the first text, 78 characters, gets none.
    const std::string limit = repeated("あ", static_cast<int>(veskaro::worker::kHitTextLimit));
    row.where = {{"a", HitPlace::Cell, "A1", "line one\nline two " + repeated("x", 60)},
                 {"b", HitPlace::Cell, "B9", limit},
                 {"c", HitPlace::Note, "C3", "Comment 1"}};
    row.sheetHidden = true;
    const QStringList lines = veskaro::app::WhereLines(kEn, row);
    // An ASSERT, not an EXPECT, because the lines are indexed next and a shorter list would be
    // read past its end. Four is three places plus one line for the hidden sheet.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].toStdString(), "a: A1 line one\nline two " + repeated("x", 60));
    EXPECT_EQ(lines[1].toStdString(), "b: B9 " + limit + "\u2026");
    EXPECT_EQ(lines[2].toStdString(), "c: note C3");
    // Here the hidden mark is a line of its own after all the places, while WhereText puts it at
    // the end of its single line.
    EXPECT_EQ(lines[3].toStdString(), "(hidden sheet)");
    EXPECT_TRUE(veskaro::app::WhereLines(kEn, TsearchResult{}).isEmpty());
}

// The index's own words stay as it gave them; only the name before them follows
// the language.
TEST(StatusTexts, IndexNotice) {
    // The notice holds a colon of its own, so the check also shows that the text is not split or
    // shortened there.
    const std::string notice = "the index is off for this search: unable to open database file";
    EXPECT_EQ(veskaro::app::IndexNoticeText(kEn, notice).toStdString(), "Index: " + notice);
    EXPECT_EQ(veskaro::app::IndexNoticeText(kJa, notice).toStdString(), "インデックス: " + notice);
}

// Builds a run that asked the team index. The time is fixed at 0.44, so each line made from it
// reads 0.4 s. `teamAsked` is set apart from the folders because an empty list has a meaning of
// its own: asked, but "no folder indexed yet".
RunEnd teamRun(int rows, bool cancelled, std::vector<std::string> keywords, bool fromIndex,
              std::vector<veskaro::app::TeamRootWalk> roots) {
    RunEnd end{rows, 0.44, cancelled, std::move(keywords), fromIndex};
    end.teamAsked = true;
    end.teamRoots = std::move(roots);
    return end;
}

// How fresh the team index is ends the line, after the counts and any advice, its
// times as a person reads them.
TEST(StatusTexts, RunEndWithTheTeamIndex) {
    // The time loses its T, and its Z becomes UTC. The seconds are cut and not rounded, so
    // 07:14:35 reads 07:14.
    const veskaro::app::TeamRootWalk share{"/srv/share", "2026-12-18T07:14:35Z"};
    // An empty time stands for a folder whose walk has not reached its end.
    const veskaro::app::TeamRootWalk busy{"/srv/b", ""};
    // The team part follows a full stop after the counts, but the advice already ends in one, so
    // there it follows without a second. Folders are joined by "; " in English and by "、" in
    // Japanese.
    const std::vector<RunCase> cases = {
        {"one folder", teamRun(29, false, {"total"}, false, {share}),
         "29 rows in 0.4 s. Team index: /srv/share walked 2026-12-18 07:14 UTC",
         "29 件 / 0.4 秒。チームインデックス: /srv/share は 2026-12-18 07:14 UTC に巡回済み"},
        {"from the local index behind it, a folder not walked through yet",
         teamRun(2, false, {"total"}, true, {share, busy}),
         "2 rows in 0.4 s (from the index). Team index: /srv/share walked 2026-12-18 07:14 UTC; /srv/b not walked "
         "to its end yet",
         "2 件 / 0.4 秒（インデックスから）。チームインデックス: /srv/share は 2026-12-18 07:14 UTC に巡回済み、"
         "/srv/b は巡回の途中です"},
        {"no folder yet, cancelled", teamRun(3, true, {"total"}, false, {}),
         "Cancelled: 3 rows in 0.4 s so far. Team index: no folder indexed yet",
         "キャンセルしました（3 件 / 0.4 秒）。チームインデックス: 索引済みのフォルダーはまだありません"},
        {"after the advice", teamRun(0, false, {"a\u3000b"}, false, {share}),
         "0 rows in 0.4 s. A full-width blank does not separate keywords: \u201Ca\u3000b\u201D is one keyword; "
         "separate with an ASCII blank. Team index: /srv/share walked 2026-12-18 07:14 UTC",
         "0 件 / 0.4 秒。全角スペースはキーワードの区切りになりません（「a\u3000b」で1つのキーワード）。"
         "半角スペースで区切ってください。チームインデックス: /srv/share は 2026-12-18 07:14 UTC に巡回済み"},
        // A time the server wrote otherwise is shown as it came rather than lost.
        {"a time not ISO 8601", teamRun(1, false, {"x"}, false, {{"/srv/share", "yesterday"}}),
         "1 row in 0.4 s. Team index: /srv/share walked yesterday",
         "1 件 / 0.4 秒。チームインデックス: /srv/share は yesterday に巡回済み"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(veskaro::app::RunEndText(kEn, c.end).toStdString(), c.english);
        EXPECT_EQ(veskaro::app::RunEndText(kJa, c.end).toStdString(), c.japanese);
    }
    // Asked is what counts: a run that did not ask the server says nothing of it.
    RunEnd notAsked = teamRun(29, false, {"total"}, false, {share});
    // The folder stays in the list, so the flag alone has to silence the team part.
    notAsked.teamAsked = false;
    EXPECT_EQ(veskaro::app::RunEndText(kEn, notAsked).toStdString(), "29 rows in 0.4 s");
}

// The team index's "not used" line is said in the window's language on one line;
// the server's words, and any other line, stay as they came.
TEST(StatusTexts, TeamNotice) {
    struct Case {
        const char* name;
        std::string notice;
        const char* english;
        const char* japanese;
    };
    // A known notice has a fixed opening, a reason, and after the last "; " a fixed ending.
    // English replaces the opening and keeps the rest; Japanese puts the reason in brackets and
    // translates the ending. Line breaks turn into blanks, and the run "\n\t" becomes a single
    // one. The third case lacks the opening, so it gets just the name in front and its break
    // flattened.
    const std::vector<Case> cases = {
        {"down, local index behind",
         "the team index is not used for this search: connection to server at \"127.0.0.1\", port 1 failed: "
         "Connection refused\n\tIs the server running on that host and accepting TCP/IP connections?; the local "
         "index and the files answer",
         "Team index: not used for this search: connection to server at \"127.0.0.1\", port 1 failed: Connection "
         "refused Is the server running on that host and accepting TCP/IP connections?; the local index and the "
         "files answer",
         "チームインデックス: この検索には使いません（connection to server at \"127.0.0.1\", port 1 failed: "
         "Connection refused Is the server running on that host and accepting TCP/IP connections?）。"
         "ローカルのインデックスとファイルから探します"},
        {"no index behind", "the team index is not used for this search: a legacy code page is set; the files are read",
         "Team index: not used for this search: a legacy code page is set; the files are read",
         "チームインデックス: この検索には使いません（a legacy code page is set）。ファイルを読んで探します"},
        {"another line", "something else\nentirely", "Team index: something else entirely",
         "チームインデックス: something else entirely"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(veskaro::app::TeamNoticeText(kEn, c.notice).toStdString(), c.english);
        EXPECT_EQ(veskaro::app::TeamNoticeText(kJa, c.notice).toStdString(), c.japanese);
    }
}

// Each language puts its own quotation marks around the sheet's name, and the name itself is not
// translated. StatusTest expects the same English sentence in the window after a double-click, so
// a change of wording has to be made in both places.
TEST(StatusTexts, HiddenSheetOpened) {
    EXPECT_EQ(veskaro::app::HiddenSheetOpenedText(kEn, "Old").toStdString(),
              "Sheet 'Old' is hidden: the viewer shows another sheet");
    EXPECT_EQ(veskaro::app::HiddenSheetOpenedText(kJa, "旧").toStdString(),
              "シート「旧」は非表示です。ビューアには別のシートが表示されます");
}

}  // namespace
