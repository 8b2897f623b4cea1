// Every sheet is listed in workbook order whatever its visibility or kind; a chart
// sheet has shapes but no cells.
#include <gtest/gtest.h>

#include "automation/excel/application.h"
#include "tests/automation/ooxml/package_probe.h"
#include "tests/support/minimal_ooxml.h"
#include "tests/support/xlsx_fixture.h"

namespace veskaro::automation::ooxml {
namespace {

using fixtures::SheetState;
using fixtures::XlsxFixture;
using probe::relationship;
using probe::relsXml;

// A five-sheet book mixing visible, hidden and chart sheets is saved to a temporary folder, then
// opened either through the reader, which counts sheets from 0, or through the facade, which
// counts from 1. Names, visibility, kind, cells and shapes are checked against what was put in
// here, so a change to this book has to be carried into the tests. A failed save is recorded
// without stopping, as a function returning a value cannot use ASSERT, and the opening that
// follows then fails in the test. The last test writes its workbook part by hand to get sheet
// kinds this book does not have.
std::filesystem::path savedBook(const fixtures::TempDir& dir) {
    XlsxFixture book;
    book.sheet("Data").text("A1", "alpha").number("B1", 3).number("B2", 4)
        .sheet("Old", SheetState::Hidden).text("A1", "hidden text")
        .chartSheet("Chart", "Totals", "=Data!$B$1:$B$2")
        .sheet("Secret", SheetState::VeryHidden).text("C3", "very hidden text")
        .sheet("Последний").text("A1", "last");
    const auto path = dir.file("sheets.xlsx");
    if (!book.save(path)) ADD_FAILURE() << book.error();
    return path;
}

TEST(OoxmlSheets, AllSheetsInWorkbookOrderWithVisibilityAndKind) {
    fixtures::TempDir dir;
    auto opened = openBook(savedBook(dir).string());
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    const auto& sheets = opened.reader->sheets();
    // Fatal, because the loop below runs over sheets.size() and indexes the table of five with it.
    ASSERT_EQ(sheets.size(), 5u);
    const struct {
        const char* name;
        SheetVisibility visibility;
        SheetKind kind;
    } expected[] = {{"Data", SheetVisibility::Visible, SheetKind::Worksheet},
                    {"Old", SheetVisibility::Hidden, SheetKind::Worksheet},
                    {"Chart", SheetVisibility::Visible, SheetKind::Chartsheet},
                    {"Secret", SheetVisibility::VeryHidden, SheetKind::Worksheet},
                    {"Последний", SheetVisibility::Visible, SheetKind::Worksheet}};
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Puts the expected sheet name into the message of any check that fails in this round.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(sheets[i].name, expected[i].name);
        EXPECT_EQ(sheets[i].visibility, expected[i].visibility);
        EXPECT_EQ(sheets[i].kind, expected[i].kind);
    }
    // Index 3 is "Secret": even a very hidden sheet can be scanned, and its cell C3 comes back as
    // row 3, column 3.
    EXPECT_EQ(probe::scanBookSheet(*opened.reader, 3).cells, (std::vector<probe::CellText>{{3, 3, "very hidden text"}}));
}

TEST(OoxmlSheets, ChartSheetHasShapesButNoCells) {
    fixtures::TempDir dir;
    auto opened = openBook(savedBook(dir).string());
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    // Index 2 is the chart sheet. Its scan reports failure instead of an empty success, so a
    // caller can tell "no cells possible" from "no cells filled".
    EXPECT_FALSE(probe::scanBookSheet(*opened.reader, 2).ok);
    auto shapes = probe::sheetShapes(*opened.reader, 2);
    // Refusing the cells must not mark the chart's drawing as unreadable.
    EXPECT_EQ(shapes.unreadable, std::vector<std::string>{});
    ASSERT_EQ(shapes.shapes.size(), 1u);
    EXPECT_FALSE(shapes.shapes[0].hasTextFrame);
}

TEST(OoxmlSheets, FacadeRefusesCellsOfAChartSheetButListsItsChart) {
    fixtures::TempDir dir;
    const auto path = savedBook(dir);
    auto app = Application::Create();
    Workbook& book = app->WorkBooks().Open(path.string());
    ASSERT_EQ(book.sheets().count(), 5);
    // Item 3 here is index 2 of the reader tests.
    Worksheet& chart = book.sheets().item(3);
    EXPECT_EQ(chart.Name(), "Chart");
    // "Totals" was given to the chart sheet when the book was made, yet the search has to throw
    // rather than find it or answer that nothing matched.
    EXPECT_THROW(chart.cells().find("Totals"), EOleSysError);
    ASSERT_EQ(chart.shapes().count(), 1);
    // The chart is listed, but asking for its text frame throws. This is the facade's side of
    // hasTextFrame being false.
    EXPECT_THROW(chart.shapes().item(1)->textFrame(), EOleSysError);
    // The sheets around it are unaffected.
    EXPECT_TRUE(book.sheets().item(4).cells().find("VERY HIDDEN").has_value());
    // Found as "last" in the file, so the search ignores case here.
    EXPECT_TRUE(book.sheets().item(5).cells().find("LAST").has_value());
}

TEST(OoxmlSheets, DialogAndMacroSheetsAreListedWithTheirKind) {
    auto book = fixtures::minimalOoxml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>cell</t></is></c></row>)");
    // Replaces the workbook part with four sheets, tied by rId1 to rId4 to the relationships set
    // below; the ids in both must match.
    book.workbook.bytes =
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
        R"(<sheet name="Dialog" sheetId="1" r:id="rId1"/><sheet name="Macro" sheetId="2" r:id="rId2"/>)"
        R"(<sheet name="Intl" sheetId="3" r:id="rId3"/><sheet name="Work" sheetId="4" r:id="rId4"/>)"
        R"(</sheets></workbook>)";
    const std::string ms = "http://schemas.microsoft.com/office/2006/relationships/";
    // All four relationships lead to the same worksheet part, so the kind can come only from the
    // relationship type, not from the content or the path. The two macro types are given as full
    // addresses under another base than the short names.
    book.workbookRels.bytes = relsXml(relationship("rId1", "dialogsheet", "worksheets/sheet1.xml") +
                                      relationship("rId2", ms + "xlMacrosheet", "worksheets/sheet1.xml") +
                                      relationship("rId3", ms + "xlIntlMacrosheet", "worksheets/sheet1.xml") +
                                      relationship("rId4", "worksheet", "worksheets/sheet1.xml"));
    fixtures::TempDir dir;
    auto opened = probe::openEntries(dir, book.entries());
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    const auto& sheets = opened.reader->sheets();
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[0].kind, SheetKind::Dialogsheet);
    EXPECT_EQ(sheets[1].kind, SheetKind::Macrosheet);
    // The international macro sheet has its own relationship type but is reported as the same kind
    // as the plain one.
    EXPECT_EQ(sheets[2].kind, SheetKind::Macrosheet);
    EXPECT_EQ(sheets[3].kind, SheetKind::Worksheet);
    // Unlike a chart sheet, each of these kinds must let its cells be scanned.
    for (std::size_t i = 0; i < sheets.size(); ++i)
        EXPECT_TRUE(probe::scanBookSheet(*opened.reader, i).ok) << sheets[i].name;
}

}  // namespace
}  // namespace veskaro::automation::ooxml
