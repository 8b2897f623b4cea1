// Damaged and hostile drawing records: each ends in an error value (or is ignored)
// with the objects before the damage kept, never in a crash, a hang or memory out
// of proportion to the records.
#include <gtest/gtest.h>

#include "automation/ooxml/parts.h"
#include "automation/xls/obj_record.h"
#include "automation/xls/sheet_objects.h"
#include "tests/automation/xls/biff_builder.h"

namespace veskaro::automation::xls {
namespace {

using namespace build;

std::string ascii(std::span<const unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

SheetObjects read(const Sheet& sheet, bool biff8 = true) {
    const auto records = sheet.records();
    return readSheetObjects(records, biff8, ascii);
}

void put32At(Bytes& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The second shape's property table claims more bytes than its container has: the
// first shape keeps its name, the error points into the second MSODRAWING record.
TEST(XlsHostileObjects, RecordLengthPastItsContainerStopsTheDrawing) {
    auto drawing = serialise(sheetDrawing({shape(spec(1025).corner(0, 1).named(u"Kept")),
                                           shape(spec(1026).corner(0, 2).named(u"Lost"))}));
    auto pieces = drawing.pieces();
    ASSERT_EQ(pieces.size(), 2u);
    // Second piece: SpContainer header (8), FSP (16), then the FOPT header.
    put32At(pieces[1], 8 + 16 + 4, 0xFFFFFFF0u);
    Sheet sheet;
    sheet.begin().add(kMsoDrawing, pieces[0]).add(kObj, obj8(kRectangleObject, 1));
    sheet.add(kMsoDrawing, pieces[1]).add(kObj, obj8(kRectangleObject, 2)).end();

    const SheetObjects objects = read(sheet);
    ASSERT_TRUE(objects.error);
    const auto records = sheet.records();
    EXPECT_EQ(objects.error->offset, records[3].offset + 4 + 8 + 16);
    EXPECT_EQ(objects.error->part, "Workbook");
    ASSERT_GE(objects.shapes.size(), 1u);
    EXPECT_EQ(objects.shapes[0].name, "Kept");
    EXPECT_EQ(objects.shapes[0].bottomRow, 2u);
    for (const ShapeEntry& shape : objects.shapes) EXPECT_NE(shape.name, "Lost");
}

TEST(XlsHostileObjects, DrawingCutShortInARecordHeader) {
    const auto drawing = serialise(sheetDrawing({shape(spec().named(u"Whole"))}));
    Sheet sheet;
    sheet.begin().add(kMsoDrawing, Bytes(drawing.bytes.begin(), drawing.bytes.begin() + 5)).add(kObj, obj8(2, 1));
    const SheetObjects objects = read(sheet);
    ASSERT_TRUE(objects.error);
    ASSERT_EQ(objects.shapes.size(), 1u);
    EXPECT_EQ(objects.shapes[0].name, "Rectangle 1");
}

// Containers inside containers far past any real drawing: the walk stops at its
// bound instead of growing its stack with the input.
TEST(XlsHostileObjects, NestedGroupsDeeperThanTheBoundStop) {
    constexpr std::size_t kLevels = 100'000;
    Bytes bytes(8 * kLevels, 0);
    for (std::size_t level = 0; level < kLevels; ++level) {
        unsigned char* h = bytes.data() + 8 * level;
        h[0] = 0x0F;
        h[2] = 0x03;  // SpgrContainer
        h[3] = 0xF0;
        put32At(bytes, 8 * level + 4, static_cast<std::uint32_t>(8 * (kLevels - level - 1)));
    }
    Sheet sheet;
    sheet.begin().add(kMsoDrawing, bytes).add(kObj, obj8(kTextBoxObject, 1)).end();
    const SheetObjects objects = read(sheet);
    ASSERT_TRUE(objects.error);
    EXPECT_NE(objects.error->expected.find("nested"), std::string::npos) << objects.error->expected;
    EXPECT_EQ(objects.shapes.size(), 1u);
}

// The TXO claims the longest text there can be; only what the CONTINUE records hold
// is read, and the text stays within a record's worth of characters.
TEST(XlsHostileObjects, AbsurdTextLengthReadsOnlyWhatIsThere) {
    const auto drawing = serialise(sheetDrawing({shape(spec().withText())}));
    Sheet sheet;
    sheet.begin().drawing(drawing, {{{kObj, obj8(kTextBoxObject, 1)}}, {}});
    sheet.add(kTxo, txo(0xFFFF)).add(kContinue, compressedPiece("short")).add(kContinue, Bytes{}).end();
    const SheetObjects objects = read(sheet);
    ASSERT_EQ(objects.shapes.size(), 1u);
    EXPECT_EQ(objects.shapes[0].text, "short");
}

TEST(XlsHostileObjects, RecordsTooShortForTheirFields) {
    struct Case {
        const char* what;
        std::uint16_t type;
        Bytes data;
        bool error;
    };
    const Case cases[] = {
        {"OBJ without its common data", kObj, Bytes{0x15, 0x00, 0x12}, true},
        {"OBJ opening with another sub-record", kObj, Bytes(22, 0), true},
        {"NOTE of 3 bytes", kNote, Bytes{1, 2, 3}, true},
        {"TXO of 4 bytes", kTxo, Bytes{0, 0, 0, 0}, false},
        {"CONTINUE after nothing", kContinue, Bytes{1, 0x41, 0}, false},
        {"MSODRAWING holding two bytes with its CONTINUE", kMsoDrawing, Bytes{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        sheet.begin().add(kObj, obj8(kRectangleObject, 1)).add(c.type, c.data).add(kContinue, compressedPiece("x"));
        sheet.add(kObj, obj8(kOvalObject, 2)).end();
        const SheetObjects objects = read(sheet);
        EXPECT_EQ(static_cast<bool>(objects.error), c.error);
        ASSERT_EQ(objects.shapes.size(), 2u);
        EXPECT_EQ(objects.shapes[1].name, "Oval 2");
    }
}

// A chart substream whose EOF never comes hides the rest of the sheet; it does not
// make the walk read past the records it was given.
TEST(XlsHostileObjects, UnclosedNestedSubstreamEndsTheSheet) {
    Sheet sheet;
    sheet.begin().add(kObj, obj8(kChartObject, 1)).add(kBof, bof(0x0600, 0x20)).add(kBof, bof(0x0600, 0x20));
    sheet.add(kObj, obj8(kTextBoxObject, 2)).add(kEof, {});
    const SheetObjects objects = read(sheet);
    ASSERT_EQ(objects.shapes.size(), 1u);
    EXPECT_EQ(objects.shapes[0].name, "Chart 1");
}

TEST(XlsHostileObjects, MoreObjectsThanTheShapeLimit) {
    Sheet sheet;
    sheet.begin();
    for (std::size_t i = 0; i <= automation::kMaxShapes; ++i) sheet.add(kObj, obj8(kLineObject, static_cast<std::uint16_t>(i)));
    const SheetObjects objects = read(sheet);
    ASSERT_TRUE(objects.error);
    EXPECT_EQ(objects.shapes.size(), automation::kMaxShapes);
}

// BIFF5 text lengths that the record cannot hold give no text, not bytes from
// before the text.
TEST(XlsHostileObjects, Biff5TextLengthsPastTheRecord) {
    Bytes obj(80, 0);
    obj[4] = kTextBoxObject;
    obj[44] = 0xFF;  // 255 characters in a record of 80 bytes
    obj[48] = 4;
    Sheet sheet;
    sheet.begin(0x0500).add(kObj, obj).add(kNote, Bytes{0xFF, 0xFF, 0, 0, 9, 0, 'x'}).add(kNote, Bytes{0, 0, 0, 0, 0xFF, 0xFF, 'y'});
    const SheetObjects objects = read(sheet, false);
    ASSERT_EQ(objects.shapes.size(), 2u);
    EXPECT_EQ(objects.shapes[0].text, "");
    EXPECT_TRUE(objects.shapes[1].note);
    EXPECT_EQ(objects.shapes[1].text, "y");
}

}  // namespace
}  // namespace veskaro::automation::xls
