// The sheet reader's own scanner takes apart tags, attributes and text by hand. Each
// case is a small sheet that expat reads or refuses; the scanner must agree, whole
// and in pieces that split every token, and report the same cells. Attributes the
// handler never asks for are still checked, so a damaged tag fails wherever it sits.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "automation/ooxml/parts.h"
#include "automation/package/part_source.h"
#include "tests/automation/ooxml/cell_reading.h"

namespace veskaro::automation::ooxml {
namespace {

using namespace package;

using testing::Reading;
using testing::Record;
using testing::readWith;


// One small sheet with the result both parsers must give.
struct SyntaxCase {
    const char* what;
    // Markup here lies outside the cell data, so a damaged tag in it tests elements that hold no
    // cells.
    std::string before;     // between the root's start and <sheetData>
    std::string sheetData;  // inside <sheetData>
    // Checked against expat as well as the scanner, so a wrong entry in the table shows up as
    // such.
    bool wellFormed;
    // Each is "row,column text", with '#' before a shared string index: "2,2 #7" is index 7 in B2.
    // For a damaged sheet the list stays empty and is not compared.
    std::vector<std::string> cells;  // when well-formed
};

void PrintTo(const SyntaxCase& c, std::ostream* out) { *out << c.what; }

// Some expected cells follow from less obvious rules. In "many attributes" the first cell has no
// reference and falls in column 1 of row 7, while the second row has no number and its cell's E9
// gives "9,5". In "line ends in a value" the type becomes a space followed by s, which is not the
// shared string type, so the 4 is plain text and has no '#'. The cell without content in "an empty
// element with attributes" is not reported at all.
const SyntaxCase kCases[] = {
    // Attributes read as written.
    {"plain", "", R"(<row r="2"><c r="B2" t="s"><v>7</v></c></row>)", true, {"2,2 #7"}},
    {"single quotes and white space around '='", "",
     "<row r='2'><c \t r \n= 'C2'\r\n  t = \"s\" ><v>7</v></c></row>", true, {"2,3 #7"}},
    {"prefixed names by local name", "", R"(<x:row x:r="3"><x:c x:r="D3" x:t="s"><x:v>1</x:v></x:c></x:row>)", true,
     {"3,4 #1"}},
    {"the other quote inside a value", "", R"(<row r="1"><c r='A1' t="str" z='a"b'><v>x</v></c></row>)", true,
     {"1,1 x"}},
    {"a name that only ends like the one asked for", "", R"(<row r="1"><c xr="Z9" r="A1"><v>5</v></c></row>)", true,
     {"1,1 5"}},
    {"many attributes", "",
     R"(<row a="1" b="2" c="3" d="4" e="5" f="6" g="7" h="8" r="7"><c t="s"><v>1</v></c></row>)"
     R"(<row><c a="1" b="2" c="3" d="4" e="5" f="6" g="7" h='8' x:r = "E9" t="s"><v>2</v></c></row>)",
     true, {"7,1 #1", "9,5 #2"}},
    {"empty values", "", R"(<row r=""><c r="" t=""><v>5</v></c></row>)", true, {"1,1 5"}},
    {"an empty element with attributes", R"(<dimension ref="A1:B2"/>)", R"(<row r="1"><c r="A1"/><c r="B1"><v>1</v></c></row>)",
     true, {"1,2 1"}},
    // Values that need decoding.
    {"a character reference in a value", "", R"(<row r="1"><c r="&#66;1" t="s"><v>4</v></c></row>)", true, {"1,2 #4"}},
    {"an entity in a value", "", R"(<row r="1"><c r="A1" t="s" z="&lt;&amp;&gt;"><v>4</v></c></row>)", true,
     {"1,1 #4"}},
    {"line ends in a value become spaces", "", "<row r=\"1\"><c r=\"A1\" t=\"\r\ns\"><v>4</v></c></row>", true,
     {"1,1 4"}},
    {"non-ASCII in a value", "", "<row r=\"1\"><c r=\"A1\" z=\"\xE8\xAB\x8B\"><v>4</v></c></row>", true, {"1,1 4"}},
    // Text.
    {"text with references and line ends", "",
     "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a&amp;b\r\nc&#x41;</v></c></row>", true, {"1,1 a&b\nc\x41"}},
    {"text with '>' and non-ASCII", "", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a>\xE8\xAB\x8B</v></c></row>", true,
     {"1,1 a>\xE8\xAB\x8B"}},
    {"CDATA", "", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v><![CDATA[<&>]]></v></c></row>", true, {"1,1 <&>"}},
    {"white space in end tags", "", "<row r=\"1\"><c r=\"A1\"><v>1</v \n></c\t></row >", true, {"1,1 1"}},
    {"non-ASCII element names", "", "<row r=\"1\"><c r=\"A1\"><\xC3\xA9 a=\"1\"/><v>1</v></c></row>", true,
     {"1,1 1"}},
    // Damaged tags, in elements the reader asks about and in ones it ignores.
    {"an unquoted value", "", R"(<row r="1"><c r=A1><v>1</v></c></row>)", false, {}},
    {"an unquoted value in an ignored element", R"(<sheetFormatPr x=1/>)", "", false, {}},
    {"a name without '='", "", R"(<row r="1"><c r "A1"><v>1</v></c></row>)", false, {}},
    {"'=' without a name", R"(<dimension ="A1"/>)", "", false, {}},
    {"no white space between attributes", "", R"(<row r="1"><c r="A1"t="s"><v>1</v></c></row>)", false, {}},
    {"an unterminated value", "", R"(<row r="1"><c r="A1><v>1</v></c></row>)", false, {}},
    {"'<' in a value", R"(<x a="<"/>)", "", false, {}},
    {"an undefined entity in a value", R"(<x a="&nbsp;"/>)", "", false, {}},
    {"an unterminated reference in a value", R"(<x a="&amp"/>)", "", false, {}},
    {"a reference to no character", R"(<x a="&#0;"/>)", "", false, {}},
    {"a control character in a value", "<x a=\"\x01\"/>", "", false, {}},
    {"bad UTF-8 in a value", "<x a=\"\xE8\xAB\"/>", "", false, {}},
    {"'/' not ending a tag", R"(<x a="1" / >)", "", false, {}},
    {"a quote in an element name", R"(<x"y/>)", "", false, {}},
    {"bad UTF-8 in an element name", "<x\xFF/>", "", false, {}},
    {"a mismatched end tag", "", R"(<row r="1"><c r="A1"><v>1</v></row></c>)", false, {}},
    {"an end tag with an attribute", "", R"(<row r="1"><c r="A1"><v>1</v x="1"></c></row>)", false, {}},
    {"a control character in text", "", "<row r=\"1\"><c r=\"A1\"><v>1\x02</v></c></row>", false, {}},
    {"bad UTF-8 in text", "", "<row r=\"1\"><c r=\"A1\"><v>1\xC3</v></c></row>", false, {}},
    {"an undefined entity in text", "", R"(<row r="1"><c r="A1"><v>&nbsp;</v></c></row>)", false, {}},
};

class ScannerSyntax : public ::testing::TestWithParam<SyntaxCase> {};

// Expat is held to the table first, and only then is the scanner held to the same expectations, so
// agreement with the table is also agreement with expat.
TEST_P(ScannerSyntax, ScannerAgreesWithExpat) {
    const SyntaxCase& c = GetParam();
    // The root declares the prefix x for the cases that use it. The case's own markup goes in
    // unchanged, so whatever damage it holds is the only damage in the document.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<worksheet xmlns:x=\"urn:x\">" + c.before + "<sheetData>" +
                            c.sheetData + "</sheetData></worksheet>";
    const auto expat = readWith(scanSheetCellsSax, PartSource::inMemory("sheet.xml", xml));
    // A stop here means the table and expat differ, and then there is nothing sound to hold the
    // scanner to.
    ASSERT_EQ(expat.ok, c.wellFormed) << expat.error;
    if (c.wellFormed) {
        ASSERT_EQ(expat.cells, c.cells);
    }
    // Zero stands for the whole text at once. Pieces of one byte cut inside every tag, reference,
    // line end and multi-byte character, and the other sizes move the cuts to different places.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const auto part = piece == 0 ? PartSource::inMemory("sheet.xml", xml) : PartSource::inPieces("sheet.xml", xml, piece);
        const auto scanner = readWith(scanSheetCells, part);
        // Does not stop the test, so one run shows every piece size that goes wrong.
        EXPECT_EQ(scanner.ok, c.wellFormed) << scanner.error;
        if (c.wellFormed) {
            EXPECT_EQ(scanner.cells, c.cells);
        }
    }
}

// Characters that are not letters or digits become '_', as in "an_unquoted_value", because
// GoogleTest does not accept spaces or quotes in names. Two descriptions that differ only in such
// characters would clash.
INSTANTIATE_TEST_SUITE_P(Tags, ScannerSyntax, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// A tag far longer than the pieces it arrives in is read whole once it ends; were it
// rescanned from its start for every piece, this would take some minutes.
TEST(ScannerPieces, LongTagInSmallPiecesIsReadOnce) {
    std::string attributes;
    // The counter gives each attribute its own name, since a repeated name in one tag is not
    // well-formed XML. The loop ends once the text reaches 2,097,152 bytes.
    for (int i = 0; attributes.size() < (2u << 20); ++i) attributes += " a" + std::to_string(i) + "=\"v\"";
    // All the attributes sit in the row's start tag, and the only cell comes after it, so the cell
    // is found only if the scanner gets through the long tag correctly.
    const std::string xml = "<worksheet><sheetData><row r=\"1\"" + attributes +
                            "><c r=\"A1\" t=\"inlineStr\"><is><t>after</t></is></c></row></sheetData></worksheet>";
    // At 16 bytes a piece, the tag is spread over more than 131,072 pieces. Starting again at each
    // of them would make the work grow with the square of the tag's length.
    const auto scanner = readWith(scanSheetCells, PartSource::inPieces("sheet.xml", xml, 16));
    ASSERT_TRUE(scanner.ok) << scanner.error;
    EXPECT_EQ(scanner.cells, (std::vector<std::string>{"1,1 after"}));
}

}  // namespace
}  // namespace veskaro::automation::ooxml
