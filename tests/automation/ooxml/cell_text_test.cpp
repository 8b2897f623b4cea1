// The text a cell is found by: shared and inline strings with their runs joined and
// phonetic guides left out, formulas as "=" + formula beside their cached value,
// numbers, booleans and errors as a spreadsheet shows them, escapes decoded.
#include <gtest/gtest.h>

#include <cctype>

#include "automation/ooxml/parts.h"
#include "automation/package/part_source.h"
#include "automation/package/xstring.h"
#include "tests/automation/ooxml/package_probe.h"
#include "tests/support/minimal_ooxml.h"
#include "tests/support/xlsx_fixture.h"

namespace veskaro::automation::ooxml {
namespace {

using namespace package;

using probe::CellText;
using Cells = std::vector<CellText>;

// One line of the table: the rows as XML and the entries the scan must give, in order, each with
// row, column and text. A formula cell gives two entries at the same place, first the formula and
// then its stored result. A shared string appears as "#s" and its index, because scanning the
// sheet alone does not look the text up.
struct SheetCase {
    const char* what;
    const char* sheetData;
    Cells expected;
};

// GoogleTest finds this by the argument's namespace, so it has to stay in the same one as
// SheetCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const SheetCase& c, std::ostream* out) { *out << c.what; }

class OoxmlCells : public ::testing::TestWithParam<SheetCase> {};

TEST_P(OoxmlCells, TextsAsASearchSeesThem) {
    const SheetCase& c = GetParam();
    auto scan = probe::scanSheetXml(fixtures::worksheetXml(c.sheetData));
    EXPECT_TRUE(scan.ok) << scan.error;
    EXPECT_EQ(scan.cells, c.expected);
}

// Numbers stay as the file spells them, so 3.0000000000000004 is not rounded. In the escape case
// _x005F_ stands for an underscore, and the x000D_ after it stays plain text instead of forming a
// new escape. Cells without a reference count on from their place: two in row 4 become columns 1
// and 2, and the next row, which has no number, becomes row 5. The prefixed case uses the sheet's
// last cell, so it also covers the largest row and column.
const SheetCase kSheetCases[] = {
    {"inline string", R"(<row r="2"><c r="B2" t="inlineStr"><is><t>inline</t></is></c></row>)", {{2, 2, "inline"}}},
    {"inline rich runs joined", R"(<row r="1"><c r="A1" t="inlineStr"><is><r><t>To</t></r><r><rPr><b/></rPr><t>tal</t></r></is></c></row>)",
     {{1, 1, "Total"}}},
    {"inline phonetic run left out",
     R"(<row r="1"><c r="A1" t="inlineStr"><is><t>漢字</t><rPh sb="0" eb="2"><t>かんじ</t></rPh><phoneticPr fontId="1"/></is></c></row>)",
     {{1, 1, "漢字"}}},
    {"inline text kept in <v>", R"(<row r="1"><c r="A1" t="inlineStr"><v>odd writer</v></c></row>)", {{1, 1, "odd writer"}}},
    {"shared string index", R"(<row r="3"><c r="C3" t="s"><v>7</v></c></row>)", {{3, 3, "#s7"}}},
    {"number as stored", R"(<row r="1"><c r="A1"><v>3.0000000000000004</v></c><c r="B1" t="n"><v>-1E-3</v></c></row>)",
     {{1, 1, "3.0000000000000004"}, {1, 2, "-1E-3"}}},
    {"booleans", R"(<row r="1"><c r="A1" t="b"><v>1</v></c><c r="B1" t="b"><v>0</v></c></row>)",
     {{1, 1, "TRUE"}, {1, 2, "FALSE"}}},
    {"error value", R"(<row r="1"><c r="A1" t="e"><v>#DIV/0!</v></c></row>)", {{1, 1, "#DIV/0!"}}},
    {"formula with number result", R"(<row r="1"><c r="A1"><f>SUM(B1:B2)</f><v>7</v></c></row>)",
     {{1, 1, "=SUM(B1:B2)"}, {1, 1, "7"}}},
    {"formula with string result", R"(<row r="1"><c r="A1" t="str"><f>"to"&amp;"tal"</f><v>total</v></c></row>)",
     {{1, 1, "=\"to\"&\"tal\""}, {1, 1, "total"}}},
    {"formula with error result", R"(<row r="1"><c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c></row>)",
     {{1, 1, "=1/0"}, {1, 1, "#DIV/0!"}}},
    {"formula with boolean result", R"(<row r="1"><c r="A1" t="b"><f>1=1</f><v>1</v></c></row>)",
     {{1, 1, "=1=1"}, {1, 1, "TRUE"}}},
    {"escapes in inline and formula strings",
     R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a_x000D_b_x005F_x000D_</t></is></c><c r="B1" t="str"><f>A1</f><v>c_x0009_d</v></c></row>)",
     {{1, 1, "a\rb_x000D_"}, {1, 2, "=A1"}, {1, 2, "c\td"}}},
    {"empty cells give nothing", R"(<row r="1"><c r="A1"/><c r="B1" t="s"/><c r="C1"><v></v></c></row>)", {}},
    {"cells without references follow their row",
     R"(<row r="4"><c t="inlineStr"><is><t>a</t></is></c><c t="inlineStr"><is><t>b</t></is></c></row><row><c><v>1</v></c></row>)",
     {{4, 1, "a"}, {4, 2, "b"}, {5, 1, "1"}}},
    {"prefixed elements", R"(<x:row xmlns:x="urn:x" r="1"><x:c r="XFD1048576" t="inlineStr"><x:is><x:t>corner</x:t></x:is></x:c></x:row>)",
     {{1048576, 16384, "corner"}}},
    {"preserved spaces", R"(<row r="1"><c r="A1" t="inlineStr"><is><t xml:space="preserve">  padded  </t></is></c></row>)",
     {{1, 1, "  padded  "}}},
};

// Test names may hold only letters, digits and underscores and must be unique, so "inline string"
// becomes "inlinestring". Two descriptions that differ only in blanks or punctuation would clash.
INSTANTIATE_TEST_SUITE_P(SheetXml, OoxmlCells, ::testing::ValuesIn(kSheetCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
});

TEST(OoxmlCellsScan, VisitorReturningFalseStopsTheScan) {
    struct FirstOnly : CellVisitor {
        int calls = 0;
        // The comma operator counts the call first and then returns false, which asks the scan to
        // stop.
        bool sharedString(std::uint32_t, std::uint32_t, std::uint32_t) override { return ++calls, false; }
        bool text(std::uint32_t, std::uint32_t, std::string_view) override { return ++calls, false; }
    } visitor;
    xml::SaxParser parser;
    const auto xml = fixtures::worksheetXml(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)");
    auto status = scanSheetCells(parser, PartSource::inMemory("s.xml", xml), visitor);
    // Being stopped by the visitor is no error: the status stays ok, so a caller cannot tell an
    // early stop from a full scan by it.
    EXPECT_TRUE(status.ok()) << status.error().describe();
    // The sheet has two filled cells, so a scan that ignored the answer would count 2.
    EXPECT_EQ(visitor.calls, 1);
}

struct SharedCase {
    const char* what;
    const char* items;  // the <si> elements
    std::vector<std::string> expected;
};

// Cells refer to shared strings by position, so an item without text still takes up its index. If
// the two empty ones were dropped, "third" would move from index 2 to 0 and cells would show the
// wrong text.
TEST(OoxmlSharedStrings, RunsJoinedPhoneticsLeftOutEveryIndexKept) {
    const SharedCase cases[] = {
        {"plain", "<si><t>plain</t></si>", {"plain"}},
        {"rich runs", "<si><r><t>Gr</t></r><r><rPr><i/></rPr><t xml:space=\"preserve\">and </t></r><r><t>total</t></r></si>",
         {"Grand total"}},
        {"phonetic runs", "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>",
         {"東京"}},
        {"phonetic run between rich runs",
         "<si><r><t>大</t></r><rPh sb=\"0\" eb=\"1\"><t>おお</t></rPh><r><t>阪</t></r></si>", {"大阪"}},
        {"empty items keep their index", "<si/><si><t/></si><si><t>third</t></si>", {"", "", "third"}},
        {"escapes", "<si><t>line_x000D__x000A_next _x005F_x0041_</t></si>", {"line\r\nnext _x0041_"}},
        {"prefixed", "<x:si xmlns:x=\"urn:x\"><x:r><x:t>pre</x:t></x:r><x:r><x:t>fixed</x:t></x:r></x:si>", {"prefixed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The root is in the spreadsheet namespace while the prefixed case binds x to another one,
        // so its items are read only if elements are matched by their local name.
        const std::string xml =
            std::string("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">") + c.items + "</sst>";
        xml::SaxParser parser;
        auto strings = readSharedStrings(parser, PartSource::inMemory("xl/sharedStrings.xml", xml));
        // The value may be used only after success, hence ASSERT, which ends the whole test at the
        // first case that cannot be read; the trace above names it.
        ASSERT_TRUE(strings.ok()) << strings.error().describe();
        EXPECT_EQ(strings.value().toVector(), c.expected);
    }
}

TEST(OoxmlXString, EscapesDecodeAndLookalikesStay) {
    // Decoding goes from left to right and never rereads its own output: in _x005F_x000D_ the
    // first escape becomes an underscore, and x000D_ follows as text. In __x0041__ the first
    // underscore is text and the escape starts at the second, giving _A_. An escape needs a small
    // x, exactly four hex digits of either case and the closing underscore; whatever misses one of
    // these stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"_x000D_", "\r"},
        {"_x000d_", "\r"},
        {"a_x0009_b", "a\tb"},
        {"_x00E9_t_x00E9_", "été"},
        {"_x20AC_", "€"},
        {"_x005F_x000D_", "_x000D_"},
        {"__x0041__", "_A_"},
        {"_x000D", "_x000D"},
        {"_xZZZZ_", "_xZZZZ_"},
        {"_x00D_", "_x00D_"},
        {"_X000D_", "_X000D_"},
        {"no escapes_x", "no escapes_x"},
    };
    for (const auto& [in, out] : cases) {
        // decodeXString changes the string in place, so each case works on a copy.
        std::string text = in;
        decodeXString(text);
        EXPECT_EQ(text, out) << "from \"" << in << "\"";
    }
}

// The same texts through a real workbook file and the reader's own shared strings.
TEST(OoxmlCellsBook, WrittenWorkbookReadsAsWritten) {
    fixtures::XlsxFixture book;
    book.sheet("S")
        .text("A1", "Grand total")
        .number("B1", 42.5)
        .boolean("C1", true)
        .formula("A2", "=B1*2", 85.0)
        .formula("B2", "=\"to\"&\"tal\"", std::string("total"))
        .richText("C2", {{"Bo", true}, {"ld"}});
    fixtures::TempDir dir;
    ASSERT_TRUE(book.save(dir.file("b.xlsx"))) << book.error();
    auto opened = openBook(dir.file("b.xlsx").string());
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    auto scan = probe::scanBookSheet(*opened.reader, 0);
    EXPECT_TRUE(scan.ok) << scan.error;
    // Unlike the scans of bare sheet XML above, this one has the workbook's strings at hand, so A1
    // gives its text. The entries go row by row, a formula just before its result, and the two
    // runs "Bo" and "ld" come out as one text.
    EXPECT_EQ(scan.cells, (Cells{{1, 1, "Grand total"},
                                 {1, 2, "42.5"},
                                 {1, 3, "TRUE"},
                                 {2, 1, "=B1*2"},
                                 {2, 1, "85"},
                                 {2, 2, "=\"to\"&\"tal\""},
                                 {2, 2, "total"},
                                 {2, 3, "Bold"}}));
}

// Parts may be stored in UTF-16; a reader must not take them for damaged UTF-8.
TEST(OoxmlCellsBook, SharedStringsInUtf16AreRead) {
    // The cell points at shared string 0. The "x" only makes the package contain a shared strings
    // part, whose bytes are replaced below.
    auto book = fixtures::minimalOoxml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {"x"});
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                             "spreadsheetml/2006/main\"><si><t>wide total</t></si></sst>";
    // The byte order mark FF FE announces UTF-16 with the low byte first.
    std::string utf16 = "\xFF\xFE";
    // Adding a zero byte after each character is correct UTF-16 only because the text is pure
    // ASCII: "w" becomes 77 00. Any other character in the text would need a real conversion.
    for (char c : utf8) {
        utf16 += c;
        utf16 += '\0';
    }
    book.sharedStrings->bytes = utf16;
    fixtures::TempDir dir;
    auto opened = probe::openEntries(dir, book.entries());
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    auto scan = probe::scanBookSheet(*opened.reader, 0);
    EXPECT_TRUE(scan.ok) << scan.error;
    EXPECT_EQ(scan.cells, (Cells{{1, 1, "wide total"}}));
}

}  // namespace
}  // namespace veskaro::automation::ooxml
