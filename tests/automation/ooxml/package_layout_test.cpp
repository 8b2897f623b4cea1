// Which part plays which role comes from the relationships, whatever the parts are
// called, however the targets are spelled and whichever vocabulary (transitional or
// strict, prefixed or not) the package uses.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "automation/package/relationships.h"
#include "tests/automation/ooxml/package_probe.h"
#include "tests/support/minimal_ooxml.h"

namespace veskaro::automation::ooxml {
namespace {

using namespace package;

using fixtures::MinimalOoxml;
using fixtures::minimalOoxml;
using fixtures::ZipEntry;
using probe::CellText;
using probe::relationship;
using probe::relsXml;

// Member names and targets as odd writers spell them; the sheet's note is reached
// through the sheet's own relationships, so the layout is followed to the end.
struct Layout {
    // Serves as the failure text and, through layoutName, as the test's name.
    const char* what;
    // The rels and part fields are member names as stored in the zip, while the Target fields are
    // the text written into a relationship. A row may spell the two differently for the same part.
    const char* rootRels;
    const char* workbookTarget;
    const char* workbook;
    const char* workbookRels;
    // Relative to the workbook's folder: "worksheets/sheet1.xml" in the relationships of
    // xl/workbook.xml means xl/worksheets/sheet1.xml.
    const char* sheetTarget;
    const char* sheet;
    const char* sheetRels;
    // Relative to the sheet's folder, not the workbook's: "../comments1.xml" from xl/worksheets/
    // means xl/comments1.xml.
    const char* commentsTarget;
    const char* comments;
};

// Each row must describe one consistent chain from the root relationships to the note. In the last
// row, "../grids/one.xml" from book/ leads to grids/one.xml, and "notes/n.xml" from grids/ leads
// on to grids/notes/n.xml.
const Layout kLayouts[] = {
    {"as written by the usual writers", "_rels/.rels", "xl/workbook.xml", "xl/workbook.xml",
     "xl/_rels/workbook.xml.rels", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml",
     "xl/worksheets/_rels/sheet1.xml.rels", "../comments1.xml", "xl/comments1.xml"},
    {"absolute targets", "_rels/.rels", "/xl/workbook.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
     "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels",
     "/xl/comments1.xml", "xl/comments1.xml"},
    {"dot segments", "_rels/.rels", "./xl/workbook.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
     "../xl/worksheets/./sheet1.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels",
     "../../xl/comments1.xml", "xl/comments1.xml"},
    {"backslashes in targets", "_rels/.rels", "xl\\workbook.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
     "worksheets\\sheet1.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels",
     "..\\comments1.xml", "xl/comments1.xml"},
    {"member names in other case", "_RELS/.RELS", "xl/workbook.xml", "XL/WorkBook.XML",
     "Xl/_Rels/Workbook.xml.RELS", "worksheets/sheet1.xml", "XL/Worksheets/Sheet1.xml",
     "xl/WORKSHEETS/_rels/SHEET1.XML.rels", "../comments1.xml", "XL/Comments1.XML"},
    {"parts in unusual folders", "_rels/.rels", "book/main.xml", "book/main.xml", "book/_rels/main.xml.rels",
     "../grids/one.xml", "grids/one.xml", "grids/_rels/one.xml.rels", "notes/n.xml", "grids/notes/n.xml"},
};

// A sheet's own relationships are looked up beside the member's stored name, which
// may hold backslashes.
const Layout kBackslashLayouts[] = {
    {"backslashes in member names", "_rels\\.rels", "xl/workbook.xml", "xl\\workbook.xml",
     "xl\\_rels\\workbook.xml.rels", "worksheets/sheet1.xml", "xl\\worksheets\\sheet1.xml",
     "xl\\worksheets\\_rels\\sheet1.xml.rels", "../comments1.xml", "xl\\comments1.xml"},
};

// GoogleTest finds this by argument lookup and prints the layout's description in place of the
// struct's raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.what; }

// GoogleTest does not accept spaces in parameter names, so everything but letters and digits is
// dropped: "dot segments" becomes "dotsegments". Descriptions in one table must still differ after
// that, as test names have to be unique.
std::string layoutName(const ::testing::TestParamInfo<Layout>& info) {
    std::string name;
    // The cast to unsigned char matters because std::isalnum is undefined for negative char
    // values.
    for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

class OoxmlPackageLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(OoxmlPackageLayout, SheetCellsAndNotesAreFound) {
    const Layout& l = GetParam();
    // The cell carries its text inline, so the replaced workbook relationships below need no entry
    // for a shared strings part.
    auto book = minimalOoxml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>found</t></is></c></row>)");
    book.rootRels = {l.rootRels, relsXml(relationship("rId1", "officeDocument", l.workbookTarget))};
    book.workbook.name = l.workbook;
    book.workbookRels = {l.workbookRels, relsXml(relationship("rId1", "worksheet", l.sheetTarget))};
    book.sheet.name = l.sheet;
    // The content types list is left empty and names no part, so it cannot help the reader find
    // the workbook, the sheet or the note.
    book.contentTypes.bytes = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    book.extraParts = {
        {l.sheetRels, relsXml(relationship("rId1", "comments", l.commentsTarget))},
        {l.comments, R"(<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                     R"(<authors><author>a</author></authors><commentList><comment ref="B2" authorId="0">)"
                     R"(<text><t>a note</t></text></comment></commentList></comments>)"}};
    // Declared before the opened book, so the reader is destroyed before the directory object is.
    fixtures::TempDir dir;
    auto opened = probe::openEntries(dir, book.entries());
    // Stops the test here, since the reader is dereferenced from the next line on.
    ASSERT_TRUE(opened.reader) << describe(opened.problem) << ": " << opened.error.describe();
    ASSERT_EQ(opened.reader->sheets().size(), 1u);
    EXPECT_EQ(opened.reader->sheets()[0].name, "Sheet1");

    auto scan = probe::scanBookSheet(*opened.reader, 0);
    EXPECT_TRUE(scan.ok) << scan.error;
    // Rows and columns count from 1, so A1 is {1, 1}.
    EXPECT_EQ(scan.cells, (std::vector<CellText>{{1, 1, "found"}}));

    auto shapes = probe::sheetShapes(*opened.reader, 0);
    // Compared with an empty list instead of testing empty(), so a failure prints the descriptions
    // of what could not be read.
    EXPECT_EQ(shapes.unreadable, std::vector<std::string>{});
    ASSERT_EQ(shapes.shapes.size(), 1u) << "the note is reached through the sheet's relationships";
    EXPECT_EQ(shapes.shapes[0].text, "a note");
}

// Both instantiations run the same test body and naming function; the prefixes Layouts and
// Backslashes keep their test names apart.
INSTANTIATE_TEST_SUITE_P(Layouts, OoxmlPackageLayout, ::testing::ValuesIn(kLayouts), layoutName);
INSTANTIATE_TEST_SUITE_P(Backslashes, OoxmlPackageLayout, ::testing::ValuesIn(kBackslashLayouts), layoutName);

// A part named like the workbook but not related as the office document is not read.
TEST(OoxmlRelationships, WorkbookIsTheRelatedPartNotTheConventionalName) {
    // The fixture's own workbook moves to xl/real.xml and a decoy takes its usual place, so the
    // sheet name tells which of the two was read.
    auto book = minimalOoxml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>real</t></is></c></row>)");
    book.rootRels.bytes = relsXml(relationship("rId1", "officeDocument", "xl/real.xml"));
    // The workbook's bytes must be copied before the next statement overwrites them with the
    // decoy. Its relationships move along under the new name, and their relative targets still
    // hold because both workbooks lie in xl/.
    book.extraParts = {{"xl/real.xml", book.workbook.bytes}, {"xl/_rels/real.xml.rels", book.workbookRels.bytes}};
    book.workbook.bytes = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                          R"(<sheets><sheet name="Decoy" sheetId="1"/></sheets></workbook>)";
    fixtures::TempDir dir;
    auto opened = probe::openEntries(dir, book.entries());
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    ASSERT_EQ(opened.reader->sheets().size(), 1u);
    // "Decoy" here would mean the workbook was picked by its name.
    EXPECT_EQ(opened.reader->sheets()[0].name, "Sheet1");
}

TEST(OoxmlRelationships, ExternalOfficeDocumentIsNotTheWorkbook) {
    auto book = minimalOoxml();
    // The external relationship comes first and has the same type as the real one, so a reader
    // that took the first match by type alone would go wrong here.
    book.rootRels.bytes = relsXml(
        R"(<Relationship Id="rId9" TargetMode="External" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="http://example.com/xl/workbook.xml"/>)" +
        relationship("rId1", "officeDocument", "xl/workbook.xml"));
    fixtures::TempDir dir;
    auto opened = probe::openEntries(dir, book.entries());
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    EXPECT_EQ(opened.reader->sheets().size(), 1u);
}

// Strict packages and writers that prefix every element must read exactly as the
// transitional, unprefixed package does.
TEST(OoxmlRelationships, StrictAndPrefixedPackagesReadTheSame) {
    // One shared string by index and one plain number, so the comparison covers the shared strings
    // part as well as the sheet.
    const std::string cells = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>42</v></c></row>)";
    auto transitional = minimalOoxml(cells, {"合計 total"});
    auto strict = minimalOoxml(cells, {"合計 total"});
    strict.strict();

    auto prefixed = minimalOoxml(cells, {"合計 total"});
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    // Only the prefix is new: pr is bound to the same namespace that relsXml uses as the default
    // one, and the relationship types stay transitional.
    prefixed.rootRels.bytes = "<pr:Relationships xmlns:pr=\"" + pkg + "\"><pr:Relationship Id=\"rId1\" Type=\"" + rns +
                              "/officeDocument\" Target=\"xl/workbook.xml\"/></pr:Relationships>";
    prefixed.workbookRels.bytes = "<pr:Relationships xmlns:pr=\"" + pkg + "\"><pr:Relationship Id=\"rId1\" Type=\"" +
                                  rns + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><pr:Relationship Id=\"rId2\" Type=\"" +
                                  rns + "/sharedStrings\" Target=\"sharedStrings.xml\"/></pr:Relationships>";
    // The elements take the prefix x, while the sheet's id attribute stays in the relationships
    // namespace under r. Its value rId1 must match the worksheet entry in the relationships above.
    prefixed.workbook.bytes = "<x:workbook xmlns:x=\"" + ns + "\" xmlns:r=\"" + rns +
                              "\"><x:sheets><x:sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>";
    prefixed.sheet.bytes = "<x:worksheet xmlns:x=\"" + ns +
                           "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\"><x:v>42</x:v>"
                           "</x:c></x:row></x:sheetData></x:worksheet>";
    prefixed.sharedStrings->bytes = "<x:sst xmlns:x=\"" + ns + "\"><x:si><x:t>合計 total</x:t></x:si></x:sst>";

    // The string's index 0 has been resolved to its text, and the number arrives as the text it
    // was written with.
    const std::vector<CellText> expected = {{1, 1, "合計 total"}, {1, 2, "42"}};
    // Naming std::pair in the first entry fixes the element type, which lets the later entries be
    // bare braces.
    for (const auto& [what, book] : {std::pair{"transitional", transitional}, {"strict", strict}, {"prefixed", prefixed}}) {
        SCOPED_TRACE(what);
        // A new directory for each turn, as openEntries writes the same default file name every
        // time.
        fixtures::TempDir dir;
        auto opened = probe::openEntries(dir, book.entries());
        ASSERT_TRUE(opened.reader) << opened.error.describe();
        ASSERT_EQ(opened.reader->sheets().size(), 1u);
        auto scan = probe::scanBookSheet(*opened.reader, 0);
        EXPECT_TRUE(scan.ok) << scan.error;
        EXPECT_EQ(scan.cells, expected);
    }
}

}  // namespace
}  // namespace veskaro::automation::ooxml
