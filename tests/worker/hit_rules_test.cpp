// The hit rules of a search over workbooks built in the test: which sheets are
// recorded and with which hit-words label.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/xlsx_fixture.h"
#include "tests/worker/fake_host.h"
#include "worker/worker_thread.h"

using namespace veskaro;
using fixtures::XlsxFixture;
using testhost::FakeHost;
using Hits = std::vector<std::string>;

namespace {

// The request is taken from the host here, so its fields must be set before the call. After
// WaitFor() the run is over and the host's records can be read without a lock.
void run(FakeHost& host, worker::ApplicationFactory factory = {}) {
    worker::TWorkerThread worker(true, host.request(), host, std::move(factory));
    worker.Start();
    worker.WaitFor();
    EXPECT_FALSE(worker.IsRunning());
}

// An ASSERT cannot stand in a function that returns a value, so a failed save is reported and the
// path still comes back.
std::string save(fixtures::TempDir& dir, const std::string& name, XlsxFixture fixture) {
    const auto path = dir.file(name);
    EXPECT_TRUE(fixture.save(path)) << fixture.error();
    return path.string();
}

}  // namespace

class HitRules : public ::testing::Test {
protected:
    void SetUp() override {
        // Rich reads "a" + "bc de" + "f" = "abc def", so both keywords cross a change of format:
        // the runs of a cell have to be joined before the compare.
        book = save(dir, "report.xlsx",
                    XlsxFixture()
                        .sheet("abc-list")  // name holds abc; cells abc; def only in a text box
                        .text("A1", "ABC corp")
                        .textBox("C3", "notes\ndef is here")
                        .sheet("Both")  // both keywords in cells, one also in a shape
                        .text("B2", "abc")
                        .text("D9", "xx DEF yy")
                        .textBox("A5", "abc in a shape too")
                        .sheet("Single")
                        .text("A1", "abc")
                        .sheet("Split")  // abc on one cell, c then def: a keyword split over cells is no hit
                        .text("A1", "ab")
                        .text("A2", "cdef")
                        .sheet("Rich")
                        .richText("A1", {{"a", true}, {"bc de", false}, {"f", true}}));
        host.targets = {book};
        host.words = {"abc", "def"};
    }

    fixtures::TempDir dir;
    std::string book;
    FakeHost host;
};

TEST_F(HitRules, EveryKeywordOnOneSheetInCellsOrShapes) {
    run(host);
    // Brackets mark a keyword found in a shape but in no cell; Both has abc in a cell and in a
    // shape and shows it plain. Single lacks def, and Split fails because "ab" and "cdef" stand in
    // two cells.
    EXPECT_EQ(host.hits(), (Hits{"report.xlsx|abc-list |abc [def] ", "report.xlsx|Both |abc def ",
                                 "report.xlsx|Rich |abc def "}));
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(host.popup() && host.panelEnabled());
    EXPECT_EQ(host.summary.results, 3);
}

TEST_F(HitRules, SheetNamesAloneGiveSheetPieces) {
    host.text = false;
    host.sheetNames = true;
    run(host);
    // def is not in the name "abc-list", so one keyword in a sheet's name is enough, unlike its
    // text, which needs them all.
    EXPECT_EQ(host.hits(), (Hits{"report.xlsx|abc-list |sheet[abc] "}));
    for (const auto& label : host.sheetLabels) EXPECT_EQ(label, "");  // no sheet's text is searched
}

TEST_F(HitRules, SheetNameHitRecordsTheSheetWhateverItsText) {
    host.sheetNames = true;
    host.words = {"list", "zzz"};
    run(host);
    EXPECT_EQ(host.hits(), (Hits{"report.xlsx|abc-list |sheet[list] "}));
}

TEST_F(HitRules, FileNameHitOnlyWhenNoSheetIsRecorded) {
    host.fileNames = true;
    // One keyword in the file name is enough, compared without regard to case, and the label keeps
    // it as typed.
    host.words = {"zzz", "REPORT"};
    run(host);
    EXPECT_EQ(host.hits(), (Hits{"report.xlsx| |book[REPORT]"}));

    // A new host, since begin() clears the log but not the rows. Here "report" matches the file
    // name, yet the sheet row for ABC keeps the file's own row out.
    FakeHost withSheet;
    withSheet.targets = {book};
    withSheet.fileNames = true;
    withSheet.words = {"report", "ABC"};
    withSheet.text = false;
    withSheet.sheetNames = true;
    run(withSheet);
    EXPECT_EQ(withSheet.hits(), (Hits{"report.xlsx|abc-list |sheet[ABC] "}));
}

TEST_F(HitRules, KeywordsOnDifferentSheetsAreNoHit) {
    // cdef stands on Split and "ABC corp" on abc-list: the workbook holds both, but no single
    // sheet does.
    host.words = {"cdef", "ABC corp"};
    run(host);
    EXPECT_TRUE(host.rows.empty());
    EXPECT_FALSE(host.popup());
}

TEST_F(HitRules, ChartSheetIsSearchedByNameAndShapes) {
    const std::string charts = save(dir, "charts.xlsx",
                                    XlsxFixture()
                                        .sheet("Data")
                                        .number("A1", 1)
                                        .number("A2", 2)
                                        .chartSheet("Sales chart", "Sales", "=Data!$A$1:$A$2"));
    host.targets = {charts};
    // The title "Sales" does not hold the word, and the file name does but is not searched, so the
    // hit comes from the sheet's name.
    host.words = {"chart"};
    host.sheetNames = true;
    run(host);
    EXPECT_EQ(host.hits(), (Hits{"charts.xlsx|Sales chart |sheet[chart] "}));
}

TEST_F(HitRules, ResultFieldsAndRowTexts) {
    run(host);
    ASSERT_EQ(host.results.size(), 3u);
    const auto& r = host.results[1];
    EXPECT_EQ(r.book, "report.xlsx");
    EXPECT_EQ(r.sheet, "Both");
    EXPECT_EQ(r.path, dir.path().string() + "/");
    EXPECT_EQ(r.size, static_cast<std::int32_t>(std::filesystem::file_size(book)));
    // Nineteen characters with a slash at index 4 fit a date and time such as 2026/01/31 12:34:56.
    EXPECT_EQ(r.update.size(), 19u);
    EXPECT_EQ(r.update[4], '/');
    const auto& row = host.rows[1];
    EXPECT_EQ(row.sub[1].size(), 12u);
    EXPECT_EQ(row.sub[3] + row.caption, book);  // folder + book is the full path
}

// Past sixty-four keywords the answer stays right and the time grows with the groups
// of sixty-four: 135 keywords, all in one sheet of 200,000 cells, give its hit.
TEST(HitRulesMany, HundredsOfKeywordsInABigSheetGiveItsHit) {
    fixtures::TempDir dir;
    XlsxFixture big;
    big.sheet("Big");
    FakeHost host;
    // Four digits throughout, key-1000-end to key-1134-end, so no keyword is contained in another
    // and each needs its own cell.
    for (int i = 0; i < 135; ++i) host.words.push_back("key-" + std::to_string(1000 + i) + "-end");
    for (int row = 0; row < 20'000; ++row)
        for (std::uint16_t column = 0; column < 10; ++column) big.number(fixtures::CellRef{static_cast<std::uint32_t>(row), column}, row);
    // The last keyword lands in K19938 (19,000 + 7 * 134), so the run must read nearly all 20,000
    // rows and carry its finds from row to row.
    for (int i = 0; i < 135; ++i) big.text("K" + std::to_string(19'000 + 7 * i), host.words[static_cast<std::size_t>(i)]);
    host.targets = {save(dir, "big.xlsx", std::move(big))};
    run(host);
    ASSERT_EQ(host.rows.size(), 1u);
    EXPECT_EQ(host.rows[0].sheet(), "Big ");
    // Each keyword in the label is followed by one space and holds none itself, so 135 spaces mean
    // 135 keywords.
    EXPECT_EQ(std::count(host.rows[0].hitwords().begin(), host.rows[0].hitwords().end(), ' '), 135);
    EXPECT_TRUE(host.log.empty());
}

// A viewer cannot show a hidden sheet, so the row says whether its sheet is one.
TEST(HitRulesHiddenSheets, RowSaysWhetherItsSheetIsHidden) {
    fixtures::TempDir dir;
    FakeHost host;
    host.targets = {save(dir, "h.xlsx",
                         XlsxFixture()
                             .sheet("Shown")
                             .text("A1", "abc")
                             .sheet("Old", fixtures::SheetState::Hidden)
                             .text("A1", "abc")
                             .sheet("Secret", fixtures::SheetState::VeryHidden)
                             .text("A1", "abc"))};
    host.words = {"abc"};
    run(host);
    // Hidden sheets are searched and recorded like the shown one; the flag tells them apart and is
    // the same for both kinds of hiding.
    ASSERT_EQ(host.results.size(), 3u);
    EXPECT_FALSE(host.results[0].sheetHidden);
    EXPECT_TRUE(host.results[1].sheetHidden);
    EXPECT_TRUE(host.results[2].sheetHidden);
}
