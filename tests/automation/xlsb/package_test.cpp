// A binary package is told from a spreadsheet package by its relationships and
// content types, and read through the same relationships: sheets in workbook order
// with their kind and state, shared strings, and one part per sheet.
#include <gtest/gtest.h>

#include "automation/xlsb/binary_parts.h"
#include "automation/xlsb/xlsb_book.h"
#include "tests/automation/xlsb/xlsb_probe.h"
#include "tests/support/minimal_ooxml.h"

namespace veskaro::automation::xlsb {
namespace {

using fixtures::SheetState;
using fixtures::XlsbCell;
using probe::CellText;

// Name, kind and state are compared; the order of the sheets is checked by the callers, which
// compare entry by entry at the same index.
bool sameSheet(const SheetEntry& a, const SheetEntry& b) {
    return a.name == b.name && a.kind == b.kind && a.visibility == b.visibility;
}

TEST(XlsbPackage, SheetsInWorkbookOrderWithStateAndKind) {
    fixtures::TempDir dir;
    fixtures::XlsbBook book;
    book.addSheet("Visible").cells = {XlsbCell::inlineText("A1", "on the first")};
    book.addSheet("Hidden", SheetState::Hidden);
    book.addSheet("Very hidden", SheetState::VeryHidden);
    book.addSheet("Chart", SheetState::Visible, SheetKind::Chartsheet);
    // A macro sheet is given a cell because its part is read for cells just like a worksheet's,
    // which sheet 4 below confirms.
    book.addSheet("Macro1", SheetState::Hidden, SheetKind::Macrosheet).cells = {XlsbCell::inlineText("B2", "macro")};
    book.addSheet("Dialog1", SheetState::Visible, SheetKind::Dialogsheet);
    book.addSheet("売上 2024");
    const auto opened = probe::openBook(dir, book);
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    BookReader& reader = *opened.reader;

    const std::vector<SheetEntry> expected = {
        {"Visible", SheetKind::Worksheet, SheetVisibility::Visible},
        {"Hidden", SheetKind::Worksheet, SheetVisibility::Hidden},
        {"Very hidden", SheetKind::Worksheet, SheetVisibility::VeryHidden},
        {"Chart", SheetKind::Chartsheet, SheetVisibility::Visible},
        {"Macro1", SheetKind::Macrosheet, SheetVisibility::Hidden},
        {"Dialog1", SheetKind::Dialogsheet, SheetVisibility::Visible},
        {"売上 2024", SheetKind::Worksheet, SheetVisibility::Visible},
    };
    // Asserted before the loop, which indexes both lists by the expected length.
    ASSERT_EQ(reader.sheets().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(sameSheet(reader.sheets()[i], expected[i])) << "sheet " << i << ": " << reader.sheets()[i].name;

    EXPECT_EQ(probe::scanBookSheet(reader, 0).cells, (std::vector<CellText>{{1, 1, "on the first"}}));
    // Indexes count hidden sheets and chart sheets too, so the macro sheet, fifth in the list, is
    // 4. B2 comes back as row 2, column 2, both counted from one.
    EXPECT_EQ(probe::scanBookSheet(reader, 4).cells, (std::vector<CellText>{{2, 2, "macro"}}));
    const auto chart = probe::scanBookSheet(reader, 3);
    // A chart sheet is told apart from an empty worksheet: asking for its cells is an error that
    // says why.
    EXPECT_FALSE(chart.ok);
    EXPECT_NE(chart.error.find("chart sheet"), std::string::npos) << chart.error;
    // An index past the last sheet gives a failed scan, not a read outside the list.
    EXPECT_FALSE(probe::scanBookSheet(reader, 99).ok);
}

// Workbooks saved by a pre-release of the format carry 4 more bytes in each sheet
// entry; their sheets are listed all the same.
TEST(XlsbPackage, SheetEntriesWithAndWithoutThePreReleaseField) {
    using fixtures::xlsbRecord;
    using fixtures::xlsbU32;
    using fixtures::xlsbWideString;
    // "Beta" has three numbers before its relationship id where the others have two. Read like the
    // others, its third number, 2, would be taken for the length of the id, and the name would be
    // lost. The first number is the state: 0 visible, 1 hidden, 2 very hidden.
    const std::string part =
        xlsbRecord(0x9C, xlsbU32(1) + xlsbU32(1) + xlsbWideString("rId1") + xlsbWideString("Current")) +
        xlsbRecord(0x9C, xlsbU32(2) + xlsbU32(0) + xlsbU32(2) + xlsbWideString("rId2") + xlsbWideString("Beta")) +
        xlsbRecord(0x9C, xlsbU32(0) + xlsbU32(3) + xlsbU32(0xFFFFFFFF) + xlsbWideString("No part")) +
        xlsbRecord(0x90, {}) + xlsbRecord(0x9C, xlsbU32(0) + xlsbU32(4) + xlsbWideString("rId4") + xlsbWideString("After the list"));
    auto sheets = readWorkbookBin(package::PartSource::inMemory("xl/workbook.bin", part));
    ASSERT_TRUE(sheets.ok()) << sheets.error().describe();
    // Four entries are written and three are listed, because record 0x90 ends the list and what
    // comes after it no longer counts.
    ASSERT_EQ(sheets->size(), 3u);
    EXPECT_TRUE(sameSheet(sheets.value()[0].entry, {"Current", SheetKind::Worksheet, SheetVisibility::Hidden}));
    EXPECT_EQ(sheets.value()[0].relationshipId, "rId1");
    EXPECT_TRUE(sameSheet(sheets.value()[1].entry, {"Beta", SheetKind::Worksheet, SheetVisibility::VeryHidden}));
    EXPECT_EQ(sheets.value()[1].relationshipId, "rId2");
    EXPECT_TRUE(sameSheet(sheets.value()[2].entry, {"No part", SheetKind::Worksheet, SheetVisibility::Visible}));
    // An absent id, stored as length 0xFFFFFFFF, is read as an empty string, so the sheet stays in
    // the list although it has no part.
    EXPECT_EQ(sheets.value()[2].relationshipId, "");
}

TEST(XlsbPackage, SharedStringsJoinRichRunsAndLeavePhoneticOut) {
    fixtures::TempDir dir;
    fixtures::XlsbBook book;
    book.addSheet("Strings").cells = {
        XlsbCell::shared("A1", "plain"),
        XlsbCell::richShared("A2", {"Bold ", "and ", "italic"}),
        XlsbCell::richShared("A3", {"東京"}, "とうきょう"),
        XlsbCell::richShared("A4", {"大阪", "支店"}, "おおさかしてん"),
        XlsbCell::shared("A5", "plain"),  // the same entry again
    };
    const auto opened = probe::openBook(dir, book);
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    auto strings = opened.reader->sharedStrings();
    ASSERT_TRUE(strings.ok()) << strings.error().describe();
    // Five cells lead to four strings, as A1 and A5 share one. The runs of a rich string are
    // joined with nothing between them, so "Bold ", "and " and "italic" can be found as one
    // phrase, and the phonetic readings given for A3 and A4 do not appear.
    EXPECT_EQ(strings.value()->toVector(), (std::vector<std::string>{"plain", "Bold and italic", "東京", "大阪支店"}));
    EXPECT_EQ(probe::scanBookSheet(*opened.reader, 0).cells,
              (std::vector<CellText>{{1, 1, "plain"}, {2, 1, "Bold and italic"}, {3, 1, "東京"}, {4, 1, "大阪支店"},
                                     {5, 1, "plain"}}));
}

TEST(XlsbPackage, SheetsRelatedToOnePartShareTheirCells) {
    fixtures::TempDir dir;
    fixtures::XlsbBook book;
    book.addSheet("One").cells = {XlsbCell::inlineText("A1", "shared")};
    // Left without cells, so any text found on this sheet has to come from the part of the first
    // one.
    book.addSheet("Two");
    std::string why;
    auto entries = fixtures::xlsbEntries(book, &why);
    ASSERT_FALSE(entries.empty()) << why;
    for (auto& entry : entries)
        if (entry.name == "xl/_rels/workbook.bin.rels") {
            const auto at = entry.bytes.find("worksheets/sheet2.bin");
            ASSERT_NE(at, std::string::npos);
            // The replaced target is 21 characters long, as is the new one. Both relationships now
            // lead to sheet1.bin, while the sheet list still names two sheets.
            entry.bytes.replace(at, 21, "worksheets/sheet1.bin");
        }
    const auto opened = probe::openEntries(dir, entries);
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    EXPECT_EQ(opened.reader->cellSource(0), 0u);
    // The second sheet answers with 0, the first sheet that uses the same part, so a caller can
    // see that both have the same cells and need not read them twice.
    EXPECT_EQ(opened.reader->cellSource(1), 0u);
    EXPECT_EQ(probe::scanBookSheet(*opened.reader, 1).cells, (std::vector<CellText>{{1, 1, "shared"}}));
}

// Which reader opens a package is decided by what the package declares and holds,
// never by the file's name.
TEST(XlsbPackage, BinaryPackagesToldByRelationshipContentTypeAndContent) {
    fixtures::TempDir dir;
    fixtures::XlsbBook book;
    book.addSheet("Sheet1").cells = {XlsbCell::inlineText("A1", "binary")};
    std::string why;
    const auto binary = fixtures::xlsbEntries(book, &why);
    ASSERT_FALSE(binary.empty()) << why;

    // The main part named without ".bin": only its content type says it is binary.
    auto renamed = binary;
    // A package finds a part's relationships by its name, so the part, its .rels file and the root
    // relationship that points to it have to be renamed together. "xl/workbook.bin" is the 15
    // characters replaced.
    for (auto& entry : renamed) {
        if (entry.name == "xl/workbook.bin") entry.name = "xl/workbook.main";
        if (entry.name == "xl/_rels/workbook.bin.rels") entry.name = "xl/_rels/workbook.main.rels";
        if (entry.name == "_rels/.rels") entry.bytes.replace(entry.bytes.find("xl/workbook.bin"), 15, "xl/workbook.main");
        // The closing tag, 8 characters, is replaced by the new declaration followed by the same
        // tag, which puts the declaration inside the element.
        if (entry.name == "[Content_Types].xml")
            entry.bytes.replace(entry.bytes.find("</Types>"), 8,
                                "<Override PartName=\"/xl/workbook.main\" "
                                "ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/></Types>");
    }
    // A spreadsheet package whose main part is named ".bin" but holds XML.
    auto xmlNamedBin = fixtures::minimalOoxml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>xml</t></is></c></row>)");
    // The same three places change here, in the other direction: the name now suggests a binary
    // part and the content does not.
    xmlNamedBin.workbook.name = "xl/workbook.bin";
    xmlNamedBin.workbookRels.name = "xl/_rels/workbook.bin.rels";
    xmlNamedBin.rootRels.bytes.replace(xmlNamedBin.rootRels.bytes.find("xl/workbook.xml"), 15, "xl/workbook.bin");

    struct Case {
        const char* what;
        std::vector<fixtures::ZipEntry> entries;
        bool binary;
        const char* cell;
    };
    const Case cases[] = {
        {"binary package", binary, true, "binary"},
        {"binary by content type", renamed, true, "binary"},
        {"spreadsheet package", fixtures::minimalOoxml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>xml</t></is></c></row>)").entries(), false, "xml"},
        {"XML named .bin", xmlNamedBin.entries(), false, "xml"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // All four files get the same extension, so it gives no hint of which reader is right.
        const auto path = dir.file("case" + std::to_string(++n) + ".bin");
        ASSERT_TRUE(fixtures::writeZip(path, c.entries, fixtures::ZipMethod::Deflated, &why)) << why;
        auto archive = zip::ZipArchive::openFile(path.string());
        ASSERT_TRUE(archive.ok()) << archive.error().describe();
        // The decision is asked for directly and then tested again through openBook. The text of
        // A1 differs between the two kinds, so the cell shows which package was really read.
        EXPECT_EQ(isBinaryPackage(archive.value()), c.binary) << c.what;

        const auto opened = automation::openBook(path.string());
        ASSERT_TRUE(opened.reader) << c.what << ": " << opened.error.describe();
        EXPECT_EQ(probe::scanBookSheet(*opened.reader, 0).cells, (std::vector<CellText>{{1, 1, c.cell}})) << c.what;
    }
}

TEST(XlsbPackage, MissingOrDamagedPartsEndAsErrorsOfTheirOwn) {
    fixtures::TempDir dir;
    fixtures::XlsbBook book;
    // This sheet depends on the shared strings and the other does not, so the last block can harm
    // both in different ways.
    book.addSheet("Good").cells = {XlsbCell::shared("A1", "fine")};
    book.addSheet("Bad").cells = {XlsbCell::inlineText("A1", "lost")};
    std::string why;
    const auto entries = fixtures::xlsbEntries(book, &why);
    ASSERT_FALSE(entries.empty()) << why;

    {  // no workbook part: nothing to open
        auto noWorkbook = entries;
        // The relationships still point to the part that has been taken out, so opening fails on
        // following them and counts as damage.
        std::erase_if(noWorkbook, [](const auto& e) { return e.name == "xl/workbook.bin"; });
        const auto opened = probe::openEntries(dir, noWorkbook, "no-workbook.xlsb");
        EXPECT_FALSE(opened.reader);
        EXPECT_EQ(opened.problem, OpenProblem::Damaged);
    }
    {  // a cut sheet list: refused, not read in part
        auto cut = entries;
        for (auto& e : cut)
            if (e.name == "xl/workbook.bin") e.bytes.resize(e.bytes.size() - 8);
        const auto opened = probe::openEntries(dir, cut, "cut-workbook.xlsb");
        EXPECT_FALSE(opened.reader);
        EXPECT_EQ(opened.problem, OpenProblem::Damaged);
    }
    {  // one damaged sheet and a missing shared-strings part: the other sheet still reads
        auto damaged = entries;
        // The record's size runs to a fifth byte, which breaks the sheet's record stream at its
        // first record. The bytes contain no zero, so they can be passed as a plain literal.
        probe::replacePart(damaged, "xl/worksheets/sheet2.bin", probe::sheetPart("\x06\x80\x80\x80\x80\x01"));
        std::erase_if(damaged, [](const auto& e) { return e.name == "xl/sharedStrings.bin"; });
        const auto opened = probe::openEntries(dir, damaged, "damaged-sheet.xlsb");
        ASSERT_TRUE(opened.reader) << opened.error.describe();
        // With the table gone the cell keeps its place and shows "#s0", the index it holds, and
        // the scan of this sheet is not held up by the other's damage.
        EXPECT_EQ(probe::scanBookSheet(*opened.reader, 0).cells, (std::vector<CellText>{{1, 1, "#s0"}}));
        const auto bad = probe::scanBookSheet(*opened.reader, 1);
        EXPECT_FALSE(bad.ok);
        // The error names the part, so a report on a workbook with many sheets says which one
        // could not be read.
        EXPECT_NE(bad.error.find("xl/worksheets/sheet2.bin"), std::string::npos) << bad.error;
    }
}

}  // namespace
}  // namespace veskaro::automation::xlsb
