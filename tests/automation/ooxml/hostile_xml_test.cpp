// Hostile XML inside a part: a document type (entity expansion, external entities)
// is refused by every part reader, and nesting far deeper than any real part ends
// quickly without exhausting the stack.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "automation/ooxml/parts.h"
#include "automation/package/relationships.h"
#include "automation/package/shape_parts.h"
#include "automation/ooxml/workbook_part.h"

namespace veskaro::automation::ooxml {
namespace {

using namespace package;

using ReadPart = std::function<Result<void>(xml::SaxParser&, const PartSource&)>;

// One reader and the markup that leads it to the place under test. The document type test puts
// text after root, the nesting test repeats nested there, and both close root's tags with
// closingTags.
struct PartReader {
    const char* part;
    const char* root;     // opening tags up to where the nesting goes
    // Stored without the outer angle brackets, which the nesting test adds. One entry may
    // therefore hold two tags: "mc:AlternateContent><mc:Choice" opens two elements per repetition,
    // so that row nests 200,000 deep.
    const char* nested;   // the element nested over and over
    const char* text;     // text that would be read if the part were taken in
    ReadPart read;
};

// Accepts every cell and keeps nothing, since these tests look only at how the read ends.
class NullCells : public CellVisitor {
public:
    bool sharedString(std::uint32_t, std::uint32_t, std::uint32_t) override { return true; }
    bool text(std::uint32_t, std::uint32_t, std::string_view) override { return true; }
};

// Drops the value and passes the error on, so readers with different result types fit the one
// ReadPart signature.
template <class T>
Result<void> asVoid(Result<T> r) {
    if (!r.ok()) return r.error();
    return {};
}

// The table is built on the first call and shared by both tests that loop over it, so a row added
// here is put through both.
const std::vector<PartReader>& partReaders() {
    static const std::vector<PartReader> readers = {
        {"sheet", "<worksheet><sheetData><row r=\"1\">", "c",
         "<c r=\"A1\" t=\"inlineStr\"><is><t>&lol9;</t></is></c>",
         [](xml::SaxParser& p, const PartSource& s) {
             NullCells cells;
             return scanSheetCells(p, s, cells);
         }},
        {"shared strings", "<sst><si>", "rPh", "<si><t>&lol9;</t></si>",
         [](xml::SaxParser& p, const PartSource& s) { return asVoid(readSharedStrings(p, s)); }},
        {"workbook", "<workbook><sheets>", "sheets", "<sheet name=\"&lol9;\" r:id=\"rId1\"/>",
         [](xml::SaxParser& p, const PartSource& s) { return asVoid(readWorkbookSheets(p, s)); }},
        {"relationships", "<Relationships>", "Relationships", "<Relationship Id=\"r\" Type=\"&lol9;\" Target=\"x\"/>",
         [](xml::SaxParser& p, const PartSource& s) { return asVoid(parseRelationships(p, s, "xl/workbook.xml")); }},
        {"drawing", "<xdr:wsDr><xdr:twoCellAnchor>", "mc:AlternateContent><mc:Choice",
         "<xdr:sp><xdr:txBody><a:p><a:r><a:t>&lol9;</a:t></a:r></a:p></xdr:txBody></xdr:sp>",
         [](xml::SaxParser& p, const PartSource& s) {
             std::vector<ShapeEntry> shapes;
             return readDrawingShapes(p, s, shapes);
         }},
        {"drawing groups", "<xdr:wsDr><xdr:twoCellAnchor>", "xdr:sp", "<xdr:sp/>",
         [](xml::SaxParser& p, const PartSource& s) {
             std::vector<ShapeEntry> shapes;
             return readDrawingShapes(p, s, shapes);
         }},
        {"comments", "<comments><commentList>", "comment", "<comment ref=\"A1\"><text><t>&lol9;</t></text></comment>",
         [](xml::SaxParser& p, const PartSource& s) {
             std::vector<ShapeEntry> shapes;
             return readComments(p, s, shapes);
         }},
    };
    return readers;
}

// Each level refers ten times to the level below, so lol9 stands for 10^9 copies of "lol", about 3
// GB of text, out of a declaration of very modest size.
std::string billionLaughs() {
    std::string dtd = "<!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        dtd += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) dtd += "&lol" + std::to_string(i - 1) + ";";
        dtd += "\">";
    }
    return dtd + "]>";
}

// Takes opening tags only and closes them innermost first by walking back from the last '<'. A
// name ends at a space or '>', so attributes are left out: "<sheetData><row r=\"1\">" gives
// "</row></sheetData>".
std::string closingTags(const std::string& openingTags) {
    std::string out;
    // The test for position 0 ends the walk. Without it, at - 1 would wrap round to npos and rfind
    // would start again from the end of the string, for ever.
    for (auto at = openingTags.rfind('<'); at != std::string::npos; at = at == 0 ? std::string::npos : openingTags.rfind('<', at - 1)) {
        const auto end = openingTags.find_first_of(" >", at);
        out += "</" + openingTags.substr(at + 1, end - at - 1) + ">";
    }
    return out;
}

TEST(HostileXml, DocumentTypesAreRefusedByEveryPartReader) {
    // The first two declare lol9, the entity most rows' text refers to. The last two do not, so
    // there the reader must complain about the document type itself and not about an undefined
    // entity.
    const std::string doctypes[] = {
        billionLaughs(),
        "<!DOCTYPE x [<!ENTITY lol9 SYSTEM \"file:///etc/passwd\">]>",
        "<!DOCTYPE x [<!ENTITY % p SYSTEM \"http://127.0.0.1:9/x.dtd\"> %p;]>",
        "<!DOCTYPE x SYSTEM \"file:///dev/zero\">",
    };
    for (const auto& reader : partReaders()) {
        for (const auto& doctype : doctypes) {
            SCOPED_TRACE(std::string(reader.part) + " with " + doctype.substr(0, 40));
            const std::string xml = "<?xml version=\"1.0\"?>" + doctype + reader.root + reader.text + closingTags(reader.root);
            xml::SaxParser parser;
            auto status = reader.read(parser, PartSource::inMemory("part.xml", xml));
            // An assertion that stops the test, because the error read below exists only on
            // failure. The check on the wording then makes sure the refusal was for the document
            // type and not for some other fault in the XML.
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.error().part, "part.xml");
            EXPECT_NE(status.error().expected.find("document type"), std::string::npos) << status.error().describe();
        }
    }
}

TEST(HostileXml, HundredThousandNestedElementsEndQuickly) {
    constexpr int kDepth = 100'000;
    for (const auto& reader : partReaders()) {
        SCOPED_TRACE(reader.part);
        const std::string open = "<" + std::string(reader.nested) + ">";
        std::string opens;
        opens.reserve(kDepth * open.size());
        for (int i = 0; i < kDepth; ++i) opens += open;
        // The nested tags are all closed again, so the depth is what sets this document apart, not
        // missing end tags.
        const std::string xml = reader.root + opens + closingTags(opens) + closingTags(reader.root);
        // The clock starts once the XML is built, so only the parser and the reader are timed.
        const auto start = std::chrono::steady_clock::now();
        xml::SaxParser parser;
        (void)reader.read(parser, PartSource::inMemory("deep.xml", xml));  // any outcome but a crash
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 5.0);
    }
}

TEST(HostileXml, VmlScannerSurvivesDeepAndEndlessMarkup) {
    // Four shapes of trouble: 100,000 repeats of three tags that are never closed, a megabyte of
    // '<' without a '>', 200,000 complete shapes in a row, and one anchor holding 4,194,304
    // digits.
    std::string deep;
    for (int i = 0; i < 100'000; ++i) deep += "<v:shape id=\"s\"><v:textbox><div>";
    std::string unclosed = "<v:shape id=\"s\"><v:textbox>" + std::string(1 << 20, '<');
    std::string manyShapes;
    for (int i = 0; i < 200'000; ++i) manyShapes += "<v:shape><x:ClientData ObjectType=\"Label\"/></v:shape>";
    std::string hugeAnchor = "<v:shape><x:ClientData ObjectType=\"Label\"><x:Anchor>" + std::string(4 << 20, '9') +
                             "</x:Anchor></x:ClientData></v:shape>";
    // Pointers are listed because an initializer list of strings would copy these large buffers.
    for (const auto* vml : {&deep, &unclosed, &manyShapes, &hugeAnchor}) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<ShapeEntry> shapes;
        readVmlShapes(*vml, shapes);
        // The shape count is checked for each input, though 200,000 complete shapes are what press
        // on the limit most directly.
        EXPECT_LE(shapes.size(), kMaxShapes);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    }
}

}  // namespace
}  // namespace veskaro::automation::ooxml
