// Workbooks the engine makes: the calls that fill one, and showing it, which writes
// it as an .xlsx file and hands that to a viewer. What the file holds is read back
// from its XML, and through the engine's own reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/excel/application.h"
#include "automation/excel/new_book.h"
#include "tests/support/package_look.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xlsx_fixture.h"

namespace veskaro::automation {
namespace {

using viewer::ViewerChoice;

// One call of the viewer starter, kept as values so a test can look at it after setVisible has
// returned. A call the starter answers with false is recorded too, so the number of entries is the
// number of attempts, not of successes.
struct Handed {
    ViewerChoice viewer;
    std::string argument;
};

// Every test runs with its own temporary folder, no viewer named in the
// environment, and a viewer that only records what it was given.
class NewWorkbookTest : public ::testing::Test {
protected:
    // The member initialisers have run before this body, so app_ already exists when TMPDIR is
    // pointed at temp_. The tests that expect the written folder below temp_ therefore depend on
    // the engine looking the folder up when it writes, not when it is created.
    NewWorkbookTest() {
        environment_.set("TMPDIR", temp_.path().string());
        environment_.set("VESKARO_VIEWER", std::nullopt);
        app_->setViewerSetting("my-viewer");
        // The call is recorded before the answer is given, and viewerStarts_ is read anew at each
        // call, so a test can let one attempt fail and the next succeed within the same
        // application.
        app_->setViewerStarter([this](const ViewerChoice& viewer, const std::string& argument) {
            handed_.push_back({viewer, argument});
            return viewerStarts_;
        });
    }

    // Lists whatever lies directly in temp_, so a file the test itself saved there counts as well.
    // The order of a directory listing is unspecified: compare the paths only where one entry is
    // expected, otherwise just the count.
    std::vector<std::filesystem::path> shownFolders() const {
        std::vector<std::filesystem::path> folders;
        for (const auto& entry : std::filesystem::directory_iterator(temp_.path())) folders.push_back(entry.path());
        return folders;
    }

    // Order matters here: members are destroyed from the last to the first, so app_ goes before
    // the folder it wrote to. The starter refers to handed_ and viewerStarts_, which go before
    // app_, so it may run only during a test's body.
    fixtures::ScopedEnvironment environment_;
    fixtures::TempDir temp_;
    std::unique_ptr<Application> app_ = Application::Create();
    std::vector<Handed> handed_;
    bool viewerStarts_ = true;
};

TEST_F(NewWorkbookTest, AddMakesNumberedWorkbooksWhoseSheetBecomesActive) {
    EXPECT_THROW(app_->ActiveSheet(), EOleSysError);
    Workbook& first = app_->WorkBooks().Add();
    EXPECT_EQ(first.FullName(), "Book1");
    EXPECT_TRUE(first.isNew());
    EXPECT_EQ(first.sheets().count(), 1);
    EXPECT_EQ(first.WorkSheets(1).Name(), "Sheet1");
    // Comparing addresses shows that the lookup by name, which ignores case, and the one by number
    // give the same sheet object and not two copies.
    EXPECT_EQ(&first.WorkSheets("SHEET1"), &first.WorkSheets(1));
    EXPECT_THROW(first.WorkSheets(2), EOleSysError);
    EXPECT_THROW(first.WorkSheets("Sheet2"), EOleSysError);
    EXPECT_EQ(&app_->ActiveSheet(), &first.WorkSheets(1));

    Workbook& second = app_->WorkBooks().Add();
    EXPECT_EQ(second.FullName(), "Book2");
    EXPECT_EQ(&app_->ActiveSheet(), &second.WorkSheets(1));
    first.WorkSheets(1).Activate();
    EXPECT_EQ(&app_->ActiveSheet(), &first.WorkSheets(1));

    // The first workbook was made active just above. Closing it leaves no sheet active although
    // the second is still open: activity does not pass on to a remaining workbook.
    first.Close();
    EXPECT_THROW(app_->ActiveSheet(), EOleSysError);
    // Adding a workbook makes a sheet active again, so that the throws below are the effect of
    // Quit and not left over from Close.
    app_->WorkBooks().Add();
    app_->Quit();
    EXPECT_THROW(app_->ActiveSheet(), EOleSysError);
    EXPECT_THROW(app_->Cells(), EOleSysError);
}

TEST_F(NewWorkbookTest, CellsAndAddressesMeetInBothDirections) {
    Worksheet& sheet = app_->WorkBooks().Add().WorkSheets(1);
    struct Case {
        int row, column;
        const char* address;
    };
    // The columns sit where the letters change length and at the sheet's last cell: 26 is Z, 27 is
    // AA (1*26 + 1), and XFD is 24*676 + 6*26 + 4 = 16,384. Address always writes both dollar
    // signs here, and Range must take that text back to the same row and column.
    for (const Case c : {Case{1, 1, "$A$1"}, Case{5, 2, "$B$5"}, Case{10, 26, "$Z$10"}, Case{3, 27, "$AA$3"},
                         Case{1'048'576, 16'384, "$XFD$1048576"}}) {
        EXPECT_EQ(sheet.Cells(c.row, c.column).Address(), c.address);
        const Range back = sheet.Range(c.address);
        EXPECT_EQ(back.Row(), c.row) << c.address;
        EXPECT_EQ(back.Column(), c.column) << c.address;
    }
    // Dollar signs are optional one by one and the letter may be small, so all four mean row 5,
    // column 2.
    for (const char* spelled : {"b5", "B5", "$B5", "B$5"}) {
        EXPECT_EQ(sheet.Range(spelled).Row(), 5) << spelled;
        EXPECT_EQ(sheet.Range(spelled).Column(), 2) << spelled;
    }
    // Mostly near misses: XFE is column 16,385 and B1048577 is a row past the last, each one too
    // far. Areas, a doubled dollar sign, a trailing blank and a sheet prefix are refused instead
    // of being read in part.
    for (const char* bad : {"", "B", "5", "B0", "XFE1", "B1048577", "A1:B2", "$$A1", "A1 ", "A-1", "Sheet1!A1"})
        EXPECT_THROW(sheet.Range(bad), EOleSysError) << bad;
    // Rows and columns count from 1, so 0 is refused like a negative number, and so is one past
    // either limit.
    for (const auto& [row, column] : {std::pair{0, 1}, {1, 0}, {1'048'577, 1}, {1, 16'385}, {-1, -1}})
        EXPECT_THROW(sheet.Cells(row, column), EOleSysError) << row << "," << column;
    // Without arguments Cells means the whole sheet, whose address is written as all its rows,
    // with no column letters. The application's Cells gives the same for the active sheet.
    EXPECT_EQ(sheet.Cells().Address(), "$1:$1048576");
    EXPECT_EQ(app_->Cells().Address(), "$1:$1048576");
}

TEST_F(NewWorkbookTest, CellsHoldTheTextPutAndTheirOwnNumberFormat) {
    Workbook& book = app_->WorkBooks().Add();
    Worksheet& sheet = book.WorkSheets(1);
    sheet.setCells(1, 1, "Grand total");
    // The leading blanks must survive, and neither this text nor the date below may be turned into
    // a number.
    sheet.setCells(2, 3, "        0012");
    sheet.setCells(2, 4, "2024/01/02 03:04:05");
    EXPECT_EQ(sheet.Cells(1, 1).Value(), "Grand total");
    EXPECT_EQ(sheet.Cells(2, 3).Value(), "        0012");
    EXPECT_EQ(sheet.Cells(2, 4).Value(), "2024/01/02 03:04:05");
    EXPECT_EQ(sheet.Cells(9, 9).Value(), "");

    // A Range refers to its cell and is no snapshot: the format set through a1 is seen by a range
    // fetched afterwards.
    Range a1 = sheet.Range(sheet.Cells(1, 1).Address());
    EXPECT_EQ(a1.NumberFormatLocal(), "General");
    a1.setNumberFormatLocal("@");
    EXPECT_EQ(sheet.Cells(1, 1).NumberFormatLocal(), "@");
    // Putting another text must leave the cell's number format alone, hence the check for "@"
    // after it.
    sheet.setCells(1, 1, "");
    EXPECT_EQ(sheet.Cells(1, 1).Value(), "");
    EXPECT_EQ(sheet.Cells(1, 1).NumberFormatLocal(), "@");
    a1.setNumberFormatLocal("General");
    EXPECT_EQ(sheet.Cells(1, 1).NumberFormatLocal(), "General");

    // A cell holds at most 32,767 UTF-16 units; a character beyond the BMP takes two.
    EXPECT_NO_THROW(sheet.setCells(3, 1, std::string(32'767, 'x')));
    EXPECT_THROW(sheet.setCells(3, 2, std::string(32'768, 'x')), EOleSysError);
    // 32,766 units plus two for the emoji make 32,768, one too many. Counting characters would
    // give 32,767 and let it pass.
    EXPECT_THROW(sheet.setCells(3, 2, std::string(32'766, 'x') + "😀"), EOleSysError);
    EXPECT_THROW(sheet.setCells(0, 1, "x"), EOleSysError);
    // Value and number format belong to single cells, so a range over the whole sheet refuses
    // both.
    EXPECT_THROW(sheet.Cells().setNumberFormatLocal("@"), EOleSysError);
    EXPECT_THROW(sheet.Cells().Value(), EOleSysError);
}

TEST_F(NewWorkbookTest, FindSeesWhatWasPutAlsoAfterAChange) {
    Worksheet& sheet = app_->WorkBooks().Add().WorkSheets(1);
    sheet.setCells(2, 2, "Grand Total");
    auto hit = sheet.cells().find("total");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Address(), "$B$2");
    // The text found a moment ago is replaced and a match is put elsewhere. A search that still
    // used what it had gathered for the first call would answer B2 or miss C1.
    sheet.setCells(2, 2, "nothing");
    sheet.setCells(1, 3, "subtotal");
    hit = sheet.cells().find("total");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Address(), "$C$1");
}

TEST_F(NewWorkbookTest, FontSizeAndFittingApplyToTheWholeSheet) {
    Worksheet& sheet = app_->WorkBooks().Add().WorkSheets(1);
    EXPECT_EQ(sheet.Cells().Font().Size(), 11);
    // Font size is the reverse of the number format: it is set for the whole sheet, and a single
    // cell refuses it.
    EXPECT_THROW(sheet.Cells(1, 1).Font().setSize(9), EOleSysError);
    for (double bad : {0.0, 0.5, 410.0, -9.0}) EXPECT_THROW(sheet.Cells().Font().setSize(bad), EOleSysError) << bad;
    sheet.Cells().Select();
    app_->Selection().Font().setSize(9);
    EXPECT_EQ(sheet.Cells().Font().Size(), 9);
    // Only that the call is accepted is checked here; the widths it leads to are checked on the
    // written file in the showing test below.
    EXPECT_NO_THROW(app_->Selection().Columns().AutoFit());
}

TEST_F(NewWorkbookTest, SelectionFollowsSelectAndActivate) {
    Worksheet& sheet = app_->WorkBooks().Add().WorkSheets(1);
    EXPECT_EQ(app_->Selection().Address(), "$A$1");
    sheet.Cells(4, 3).Select();
    EXPECT_EQ(app_->Selection().Address(), "$C$4");
    app_->Cells().Select();
    EXPECT_TRUE(app_->Selection().isWholeSheet());
    // B2 lies inside the selection, so activating it leaves the whole sheet selected. Select, by
    // contrast, replaces the selection, as the next call shows.
    sheet.Cells(2, 2).Activate();
    EXPECT_TRUE(app_->Selection().isWholeSheet());
    sheet.Range("$A$1").Select();
    EXPECT_EQ(app_->Selection().Address(), "$A$1");
}

TEST_F(NewWorkbookTest, OpenedWorkbooksAreReadOnly) {
    fixtures::XlsxFixture fixture;
    fixture.sheet("Data").text("A1", "hello").number("B2", 42).formula("C1", "=1+1", 2.0);
    const auto path = temp_.file("opened.xlsx");
    ASSERT_TRUE(fixture.save(path)) << fixture.error();
    Workbook& book = app_->WorkBooks().Open(path.string());
    Worksheet& sheet = book.WorkSheets("data");
    EXPECT_FALSE(book.isNew());
    EXPECT_EQ(sheet.Cells(1, 1).Value(), "hello");
    EXPECT_EQ(sheet.Cells(2, 2).Value(), "42");
    // A formula cell reads as its stored result, 2.0 shown as "2", and not as the text of the
    // formula.
    EXPECT_EQ(sheet.Cells(1, 3).Value(), "2");
    EXPECT_EQ(sheet.Cells(3, 3).Value(), "");
    EXPECT_THROW(sheet.setCells(1, 1, "x"), EOleSysError);
    EXPECT_THROW(sheet.Cells(1, 1).setNumberFormatLocal("@"), EOleSysError);
    EXPECT_THROW(sheet.Cells().Font().setSize(9), EOleSysError);
    EXPECT_THROW(sheet.Cells().Columns().AutoFit(), EOleSysError);
    // Activating and selecting change nothing in the file, so they work on an opened workbook too,
    // and the selection made here decides the mark in the URL below.
    sheet.Activate();
    sheet.Cells(2, 2).Select();
    EXPECT_EQ(app_->Selection().Address(), "$B$2");
    // Showing an opened workbook writes nothing: the file itself goes to the viewer,
    // at the cell selected.
    app_->setVisible(true);
    // The one entry is the workbook this test saved into temp_ itself; a copy made for the viewer
    // would show up as a second one.
    EXPECT_EQ(shownFolders(), std::vector<std::filesystem::path>{path});
    ASSERT_EQ(handed_.size(), 1u);
    EXPECT_EQ(handed_[0].argument, viewer::FileUrl(path.string(), "Data.B2"));
}

TEST(TextWidthUnits, CountsWideCharactersTwiceAndMarksNotAtAll) {
    struct Case {
        const char* text;
        double units;
    };
    // Worked through: three kanji give 3*2 = 6, three half-width katakana 3, two full-width
    // letters 4. The combining accent after "e" adds nothing, nor does the tab between "a" and
    // "b". Bytes that are not valid UTF-8 still count: two stray ones give 2, and so does a
    // three-byte character cut off after two.
    for (const Case c : {Case{"", 0}, Case{"abc 12", 6}, Case{"請求書", 6}, Case{"ｱｲｳ", 3}, Case{"ＡＢ", 4},
                         Case{"한글", 4}, Case{"e\u0301", 1}, Case{"a\tb", 2}, Case{"😀", 2}, Case{"\xff\xfe", 2},
                         Case{"\xe8\xab", 2}})
        EXPECT_EQ(TextWidthUnits(c.text), c.units) << c.text;
}

// A list as the window exports it: texts in six columns, "@" on columns 1, 2, 5, 6
// after the value, the whole sheet at 9 points, columns fitted, A1 selected.
void fillLikeAnExport(Application& app, const std::vector<std::vector<std::string>>& rows) {
    Workbook& book = app.WorkBooks().Add();
    book.WorkSheets(1).Activate();
    Worksheet& sheet = app.ActiveSheet();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
            const int r = static_cast<int>(i + 1), c = static_cast<int>(j + 1);
            // The range is fetched while the cell is still empty and used after the text is put,
            // so it must stay good across that change.
            Range cell = sheet.Range(sheet.Cells(r, c).Address());
            sheet.setCells(r, c, rows[i][j]);
            if (c != 3 && c != 4) cell.setNumberFormatLocal("@");
        }
    }
    // Size and fitting go through the selection, so the whole sheet has to be selected first; the
    // size would be refused on a single cell. Selecting A1 comes last because the selection is
    // written to the file.
    app.Cells().Select();
    app.Selection().Font().setSize(9);
    app.Selection().Columns().AutoFit();
    sheet.Range(sheet.Cells(1, 1).Address()).Select();
}

const std::vector<std::vector<std::string>> kRows = {
    {"a.xlsx", "Sheet1 ", "        8123", "2024/01/02 03:04:05", "/data/", "total"},
    {"請求書一覧.xlsx", "S ", "          99", "2023/12/31 23:59:59", "/data/sub folder/", "[total]"},
};

TEST_F(NewWorkbookTest, ShowingWritesTheWorkbookAndHandsItsUrlToTheViewer) {
    fillLikeAnExport(*app_, kRows);
    Workbook& book = app_->ActiveSheet().Parent();
    app_->setVisible(true);
    EXPECT_TRUE(app_->Visible());

    const std::filesystem::path written = book.writtenTo();
    EXPECT_EQ(written.filename(), "Book1.xlsx");
    EXPECT_EQ(written.parent_path().parent_path(), temp_.path());
    EXPECT_EQ(written.parent_path().filename().string().rfind("veskaro-", 0), 0u);
    ASSERT_EQ(handed_.size(), 1u);
    EXPECT_EQ(handed_[0].viewer, (ViewerChoice{"my-viewer", ViewerChoice::Kind::Configured}));
    // The URL carries no mark, unlike that of an opened workbook: here the selection travels
    // inside the file, as the active cell checked below.
    EXPECT_EQ(handed_[0].argument, viewer::FileUrl(written.string()));

    // Read back through the engine: the texts as put, nothing above them.
    auto reader = Application::Create();
    // A second application is used so that the texts come from the file and not from the workbook
    // still held in memory.
    Worksheet& back = reader->WorkBooks().Open(written.string()).WorkSheets(1);
    EXPECT_EQ(back.Name(), "Sheet1");
    for (std::size_t i = 0; i < kRows.size(); ++i)
        for (std::size_t j = 0; j < kRows[i].size(); ++j)
            EXPECT_EQ(back.Cells(static_cast<int>(i + 1), static_cast<int>(j + 1)).Value(), kRows[i][j]);
    EXPECT_EQ(back.Cells(3, 1).Value(), "");

    // Read back from the XML: formats, font, widths, view.
    const fixtures::SheetLook look = fixtures::lookAtFirstSheet(written);
    ASSERT_EQ(look.error, "");
    // Two rows of six texts; an entry for any other cell would raise the count.
    EXPECT_EQ(look.cells.size(), 12u);
    for (const auto& [ref, cell] : look.cells) {
        const char column = ref.front();
        const bool text = column != 'C' && column != 'D';
        EXPECT_EQ(cell.numberFormat, text ? "@" : "General") << ref;
        EXPECT_EQ(cell.fontSize, 9) << ref;
        EXPECT_TRUE(cell.hasValue) << ref;
    }
    EXPECT_TRUE(look.tabSelected);
    EXPECT_TRUE(look.activeTabIsFirst);
    EXPECT_EQ(look.activeCell, "A1");
    EXPECT_EQ(look.selection, "A1");
    // Every column is at 9 points; the six used ones are fitted, wider for wider
    // text, and a wide character counts twice.
    std::uint32_t covered = 0;
    // Seven entries let the column number serve as the index; entry 0 stays unused.
    std::vector<double> widths(7, 0);
    for (const auto& column : look.columns) {
        // Each entry must begin right after the one before it, so the entries neither overlap nor
        // leave a gap up to column 16,384. A used column that shared an entry with others would
        // keep width 0 and fail the comparisons below.
        EXPECT_EQ(column.first, covered + 1);
        covered = column.last;
        EXPECT_EQ(column.fontSize, 9);
        if (column.first == column.last && column.first <= 6) widths[column.first] = column.width;
    }
    EXPECT_EQ(covered, 16'384u);
    // "請求書一覧.xlsx" is 15 digits wide at 11 points: about 12 at 9, plus margins.
    EXPECT_GT(widths[1], 15.0 * 9 / 11);
    EXPECT_LT(widths[1], 15.0 + 2);
    // The longest texts of the columns compared, in units: A 15 against B 7, D 19 against C 12, E
    // 17 against F 7.
    EXPECT_GT(widths[1], widths[2]);
    EXPECT_GT(widths[4], widths[3]);
    EXPECT_GT(widths[5], widths[6]);

    // Shown once: showing again writes nothing new.
    app_->setVisible(true);
    EXPECT_EQ(handed_.size(), 1u);
    // Another application's Book1 goes to a folder of its own.
    auto other = Application::Create();
    other->setViewerSetting("my-viewer");
    other->setViewerStarter([](const ViewerChoice&, const std::string&) { return true; });
    fillLikeAnExport(*other, kRows);
    other->setVisible(true);
    EXPECT_EQ(shownFolders().size(), 2u);
}

TEST_F(NewWorkbookTest, ShowingWritesTheSelectionAndAnUnformattedSheetAsItIs) {
    Worksheet& sheet = app_->WorkBooks().Add().WorkSheets(1);
    sheet.setCells(1, 2, "x");
    sheet.Cells(4, 3).Select();
    app_->setVisible(true);
    ASSERT_EQ(handed_.size(), 1u);
    const auto look = fixtures::lookAtFirstSheet(sheet.Parent().writtenTo());
    ASSERT_EQ(look.error, "");
    EXPECT_EQ(look.activeCell, "C4");
    EXPECT_EQ(look.cells.at("B1").numberFormat, "General");
    EXPECT_EQ(look.cells.at("B1").fontSize, look.defaultFontSize);
    // Neither a font size nor fitting was asked for, so no column entries are written at all.
    EXPECT_TRUE(look.columns.empty());

    auto whole = Application::Create();
    whole->setViewerStarter([](const ViewerChoice&, const std::string&) { return true; });
    whole->setViewerSetting("my-viewer");
    whole->WorkBooks().Add();
    whole->Cells().Select();
    whole->setVisible(true);
    const auto wholeLook = fixtures::lookAtFirstSheet(whole->ActiveSheet().Parent().writtenTo());
    // In the file the whole sheet is spelled by its two corner cells, not by its rows as Address
    // gives it.
    EXPECT_EQ(wholeLook.selection, "A1:XFD1048576");
}

TEST_F(NewWorkbookTest, AViewerThatDoesNotStartLeavesNothingBehind) {
    fillLikeAnExport(*app_, kRows);
    viewerStarts_ = false;
    EXPECT_THROW(app_->setVisible(true), EViewerStartError);
    EXPECT_FALSE(app_->Visible());
    // The starter was reached once, so the folder and the path reported by writtenTo have to be
    // taken back after its refusal.
    EXPECT_EQ(handed_.size(), 1u);
    EXPECT_TRUE(shownFolders().empty());
    EXPECT_EQ(app_->ActiveSheet().Parent().writtenTo(), "");

    viewerStarts_ = true;
    // The failed attempt must not count as having shown the workbook, or this call would do
    // nothing.
    app_->setVisible(true);
    EXPECT_TRUE(app_->Visible());
    EXPECT_EQ(shownFolders().size(), 1u);
}

TEST_F(NewWorkbookTest, NoViewerFoundMeansNothingIsWritten) {
    // The only folder searched is the test's own, which holds no program. Unlike a viewer that
    // fails to start, a missing one is noticed before the starter is called.
    environment_.set("PATH", temp_.path().string());
    app_->setViewerSetting("");
    app_->WorkBooks().Add();
    EXPECT_THROW(app_->setVisible(true), EViewerStartError);
    EXPECT_TRUE(handed_.empty());
    EXPECT_TRUE(shownFolders().empty());
}

}  // namespace
}  // namespace veskaro::automation
