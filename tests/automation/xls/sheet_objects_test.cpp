// Drawing objects of legacy sheets, built record by record the way a spreadsheet
// application writes them: names, texts, anchors and note cells come out per object.
#include <gtest/gtest.h>

#include "automation/xls/obj_record.h"
#include "automation/xls/sheet_objects.h"
#include "text/utf.h"
#include "tests/automation/xls/biff_builder.h"

namespace veskaro::automation::xls {
namespace {

using namespace build;
using Between = std::vector<std::vector<std::pair<std::uint16_t, Bytes>>>;

std::string latin1(std::span<const unsigned char> bytes) {
    std::string out;
    for (unsigned char c : bytes) text::AppendUtf8(out, c);
    return out;
}

SheetObjects read(const Sheet& sheet, bool biff8 = true) {
    const auto records = sheet.records();
    return readSheetObjects(records, biff8, latin1);
}

std::pair<std::uint16_t, Bytes> rec(std::uint16_t type, Bytes data) { return {type, std::move(data)}; }

std::vector<std::pair<std::uint16_t, Bytes>> textRecords(std::uint16_t characters, std::vector<Bytes> pieces) {
    std::vector<std::pair<std::uint16_t, Bytes>> out{rec(kTxo, txo(characters))};
    for (Bytes& p : pieces) out.push_back(rec(kContinue, std::move(p)));
    out.push_back(rec(kContinue, runs(characters)));
    return out;
}

TEST(XlsSheetObjects, TextBoxTextJoinsContinuePiecesOfEitherWidth) {
    const auto drawing = serialise(sheetDrawing({shape(spec(1025).corner(3, 7).withText())}));
    Sheet sheet;
    sheet.begin().drawing(drawing, {{rec(kObj, obj8(kTextBoxObject, 1))},
                                    textRecords(13, {compressedPiece("Caf\xE9 "), widePiece(u"\u2713 \u00FCber\nX")})});
    sheet.end();

    const SheetObjects objects = read(sheet);
    ASSERT_FALSE(objects.error) << objects.error->describe();
    ASSERT_EQ(objects.shapes.size(), 1u);
    const ShapeEntry& box = objects.shapes[0];
    EXPECT_EQ(box.name, "Text Box 1");
    EXPECT_FALSE(box.nameStored) << "made up from the kind and id";
    EXPECT_EQ(box.text, "Caf\u00E9 \u2713 \u00FCber\nX");
    EXPECT_TRUE(box.hasTextFrame);
    EXPECT_FALSE(box.note);
    EXPECT_EQ(box.bottomRow, 8u);
    EXPECT_EQ(box.rightColumn, 4u);
}

// A character that needs two UTF-16 units may be cut between two pieces.
// A TXO that counts no characters while a CONTINUE after it holds text: the text is
// read and the miscount reported; runs alone after such a TXO are no text and no damage.
TEST(XlsSheetObjects, TextOfATxoCountingNoCharactersIsReadAndReported) {
    struct Case {
        const char* what;
        std::vector<Bytes> continues;
        std::string text;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"8-bit text", {compressedPiece("hidden note"), runs(11)}, "hidden note", true},
        {"16-bit text", {widePiece(u"\u00FCber")}, "\u00FCber", true},
        {"runs only", {runs(0)}, "", false},
        {"nothing after it", {}, "", false},
    };
    for (const auto& c : cases) {
        const auto drawing = serialise(sheetDrawing({shape(spec(1025).withText()), shape(spec(1026))}));
        std::vector<std::pair<std::uint16_t, Bytes>> box{rec(kObj, obj8(kTextBoxObject, 1)), rec(kTxo, txo(0, 16))};
        for (const Bytes& piece : c.continues) box.push_back(rec(kContinue, piece));
        Sheet sheet;
        sheet.begin().drawing(drawing, {box, {rec(kObj, obj8(kRectangleObject, 2))}});
        sheet.end();
        const SheetObjects objects = read(sheet);
        EXPECT_EQ(objects.error.has_value(), c.damaged) << c.what;
        ASSERT_EQ(objects.shapes.size(), 2u) << c.what;
        EXPECT_EQ(objects.shapes[0].text, c.text) << c.what;
        EXPECT_EQ(objects.shapes[1].name, "Rectangle 2") << c.what;
    }
}

TEST(XlsSheetObjects, SurrogatePairSplitBetweenPiecesStaysOneCharacter) {
    const auto drawing = serialise(sheetDrawing({shape(spec().withText())}));
    const std::u16string clef = u"\U0001D11E";
    Sheet sheet;
    sheet.begin().drawing(drawing, {{rec(kObj, obj8(kTextBoxObject, 1))},
                                    textRecords(3, {widePiece(u"a" + clef.substr(0, 1)), widePiece(clef.substr(1))})});
    const SheetObjects objects = read(sheet);
    ASSERT_EQ(objects.shapes.size(), 1u);
    EXPECT_EQ(objects.shapes[0].text, "a\U0001D11E");
}

TEST(XlsSheetObjects, ShapeNameFromTheDrawingWinsOverTheKindAndId) {
    const auto drawing = serialise(sheetDrawing({shape(spec().named(u"Summary \u00C4").withText())}));
    Sheet sheet;
    sheet.begin().drawing(drawing, {{rec(kObj, obj8(kTextBoxObject, 7))}, textRecords(2, {compressedPiece("ok")})});
    const SheetObjects objects = read(sheet);
    ASSERT_EQ(objects.shapes.size(), 1u);
    EXPECT_EQ(objects.shapes[0].name, "Summary \u00C4");
    EXPECT_TRUE(objects.shapes[0].nameStored);
    EXPECT_EQ(objects.shapes[0].text, "ok");
}

// NOTE records come after the drawing and in cell order, not object order: the
// object id ties each to its text.
TEST(XlsSheetObjects, NoteTakesItsCellFromTheNoteRecordWithItsObjectId) {
    const auto drawing = serialise(sheetDrawing({shape(spec(1025).corner(9, 9).withText()),
                                                 shape(spec(1026).corner(9, 9).withText())}));
    Sheet sheet;
    sheet.begin().drawing(drawing, {{rec(kObj, obj8(kNoteObject, 1))},
                                    textRecords(5, {compressedPiece("first")}),
                                    {rec(kObj, obj8(kNoteObject, 2))},
                                    textRecords(6, {compressedPiece("second")})});
    sheet.add(kNote, note8(4, 1, 2)).add(kNote, note8(0, 0, 1)).end();

    const SheetObjects objects = read(sheet);
    ASSERT_FALSE(objects.error) << objects.error->describe();
    ASSERT_EQ(objects.shapes.size(), 2u);
    EXPECT_EQ(objects.shapes[0].name, "Comment 1");
    EXPECT_FALSE(objects.shapes[0].nameStored);
    EXPECT_EQ(objects.shapes[0].text, "first");
    EXPECT_TRUE(objects.shapes[0].note);
    EXPECT_TRUE(objects.shapes[0].hasTextFrame);
    EXPECT_EQ(objects.shapes[0].bottomRow, 1u);
    EXPECT_EQ(objects.shapes[0].rightColumn, 1u);
    EXPECT_EQ(objects.shapes[1].text, "second");
    EXPECT_EQ(objects.shapes[1].bottomRow, 5u);
    EXPECT_EQ(objects.shapes[1].rightColumn, 2u);
}

TEST(XlsSheetObjects, GroupMembersComeOneByOneAtTheOutermostGroupsAnchor) {
    const auto drawing = serialise(sheetDrawing({group(
        spec(1025).corner(5, 20).named(u"Outer"),
        {shape(spec(1026).named(u"Inner A").member().withText()),
         group(spec(1027).member(),
               {shape(spec(1028).member())})})}));
    Sheet sheet;
    sheet.begin().drawing(drawing, {{rec(kObj, obj8(kGroupObject, 1))},
                                    {rec(kObj, obj8(kTextBoxObject, 2))},
                                    textRecords(4, {compressedPiece("in A")}),
                                    {rec(kObj, obj8(kGroupObject, 3))},
                                    {rec(kObj, obj8(kRectangleObject, 4))}});

    const SheetObjects objects = read(sheet);
    ASSERT_FALSE(objects.error) << objects.error->describe();
    ASSERT_EQ(objects.shapes.size(), 2u);
    EXPECT_EQ(objects.shapes[0].name, "Inner A");
    EXPECT_EQ(objects.shapes[0].text, "in A");
    EXPECT_EQ(objects.shapes[1].name, "Rectangle 4");
    EXPECT_TRUE(objects.shapes[1].hasTextFrame);
    for (const ShapeEntry& member : objects.shapes) {
        EXPECT_EQ(member.bottomRow, 21u) << member.name;
        EXPECT_EQ(member.rightColumn, 6u) << member.name;
    }
}

// The drawing's records need not end where an MSODRAWING record does: here one
// property table is cut in two, and the rest of it comes in a CONTINUE record.
TEST(XlsSheetObjects, DrawingRecordsStraddleMsoDrawingAndContinueRecords) {
    const auto drawing = serialise(sheetDrawing({shape(spec(1025).corner(0, 2).named(u"Straddled name")),
                                                 shape(spec(1026).corner(0, 3).named(u"Second"))}));
    auto pieces = drawing.pieces();
    ASSERT_EQ(pieces.size(), 2u);
    // Cut the first piece twice inside the first shape's name.
    const Bytes& first = pieces[0];
    const std::size_t cutA = first.size() - 40, cutB = first.size() - 30;
    Sheet sheet;
    sheet.begin()
        .add(kMsoDrawing, Bytes(first.begin(), first.begin() + cutA))
        .add(kMsoDrawing, Bytes(first.begin() + cutA, first.begin() + cutB))
        .add(kContinue, Bytes(first.begin() + cutB, first.end()))
        .add(kObj, obj8(kRectangleObject, 1))
        .add(kMsoDrawing, pieces[1])
        .add(kObj, obj8(kOvalObject, 2))
        .end();

    const SheetObjects objects = read(sheet);
    ASSERT_FALSE(objects.error) << objects.error->describe();
    ASSERT_EQ(objects.shapes.size(), 2u);
    EXPECT_EQ(objects.shapes[0].name, "Straddled name");
    EXPECT_EQ(objects.shapes[0].bottomRow, 3u);
    EXPECT_EQ(objects.shapes[1].name, "Second");
    EXPECT_EQ(objects.shapes[1].bottomRow, 4u);
}

// Past a record's worth of drawing, the application goes on with it in CONTINUE
// records, also right after an OBJ record and after a TXO's text and runs (or after
// a TXO without text, which has no CONTINUE records of its own).
TEST(XlsSheetObjects, DrawingGoesOnInContinueRecordsAfterObjectsAndTexts) {
    const auto drawing = serialise(sheetDrawing({shape(spec(1025).named(u"First").corner(0, 1).withText()),
                                                 shape(spec(1026).named(u"Empty").corner(0, 2).withText()),
                                                 shape(spec(1027).named(u"Third").corner(0, 3))}));
    const auto pieces = drawing.pieces();
    ASSERT_EQ(pieces.size(), 5u);
    Sheet sheet;
    sheet.begin().add(kMsoDrawing, pieces[0]).add(kObj, obj8(kTextBoxObject, 1)).add(kContinue, pieces[1]);
    sheet.text8(5, {compressedPiece("first")});
    sheet.add(kContinue, pieces[2]).add(kObj, obj8(kTextBoxObject, 2)).add(kContinue, pieces[3]);
    sheet.add(kTxo, txo(0, 16)).add(kContinue, pieces[4]).add(kObj, obj8(kRectangleObject, 3)).end();

    const SheetObjects objects = read(sheet);
    ASSERT_FALSE(objects.error) << objects.error->describe();
    ASSERT_EQ(objects.shapes.size(), 3u);
    EXPECT_EQ(objects.shapes[0].name, "First");
    EXPECT_EQ(objects.shapes[0].text, "first");
    EXPECT_EQ(objects.shapes[1].name, "Empty");
    EXPECT_EQ(objects.shapes[1].text, "");
    EXPECT_TRUE(objects.shapes[1].hasTextFrame);
    EXPECT_EQ(objects.shapes[2].name, "Third");
    EXPECT_EQ(objects.shapes[2].bottomRow, 4u);
}

// Some writers give the whole drawing at once and all OBJ records after it.
TEST(XlsSheetObjects, DrawingInOnePieceMatchesObjectsInOrder) {
    const auto drawing = serialise(sheetDrawing({shape(spec(1025).corner(0, 1).named(u"One")),
                                                 shape(spec(1026).corner(0, 2).named(u"Two").withText())}));
    Sheet sheet;
    sheet.begin().add(kMsoDrawing, drawing.bytes).add(kObj, obj8(kPictureObject, 1)).add(kObj, obj8(kTextBoxObject, 2));
    sheet.text8(3, {compressedPiece("two")});
    const SheetObjects objects = read(sheet);
    ASSERT_EQ(objects.shapes.size(), 2u);
    EXPECT_EQ(objects.shapes[0].name, "One");
    EXPECT_EQ(objects.shapes[0].bottomRow, 2u);
    EXPECT_EQ(objects.shapes[1].name, "Two");
    EXPECT_EQ(objects.shapes[1].text, "two");
    EXPECT_EQ(objects.shapes[1].bottomRow, 3u);
}

struct KindCase {
    std::uint16_t kind;
    const char* caption;  // a TXO with this text follows the OBJ when set
    const char* name;
    bool textFrame;
};

// Pictures, charts and lines have no text frame; shapes and captioned controls do,
// with their caption as text.
TEST(XlsSheetObjects, EachKindGetsItsNameAndTextFrame) {
    const KindCase cases[] = {
        {kPictureObject, nullptr, "Picture 1", false},    {kChartObject, nullptr, "Chart 2", false},
        {kLineObject, nullptr, "Line 3", false},          {kRectangleObject, nullptr, "Rectangle 4", true},
        {kOvalObject, nullptr, "Oval 5", true},           {kButtonObject, "Run", "Button 6", true},
        {kCheckBoxObject, "Tick", "Check Box 7", true},   {kOptionButtonObject, "Pick", "Option Button 8", true},
        {kLabelObject, "Say", "Label 9", true},           {kGroupBoxObject, "Frame", "Group Box 10", true},
        {kListBoxObject, nullptr, "List Box 11", false},  {kDropDownObject, nullptr, "Drop Down 12", false},
        {kOfficeArtObject, nullptr, "AutoShape 13", true},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeSpec box = spec();
        if (c.caption) box.withText();
        const auto drawing = serialise(sheetDrawing({shape(box)}));
        const auto id = static_cast<std::uint16_t>(&c - cases + 1);
        Between between{{rec(kObj, obj8(c.kind, id))}};
        if (c.caption)
            between.push_back(textRecords(static_cast<std::uint16_t>(std::string_view(c.caption).size()),
                                          {compressedPiece(c.caption)}));
        Sheet sheet;
        sheet.begin().drawing(drawing, between).end();
        const SheetObjects objects = read(sheet);
        ASSERT_EQ(objects.shapes.size(), 1u);
        EXPECT_EQ(objects.shapes[0].name, c.name);
        EXPECT_EQ(objects.shapes[0].hasTextFrame, c.textFrame);
        EXPECT_EQ(objects.shapes[0].text, c.caption ? c.caption : "");
    }
}

// An embedded chart's substream follows its OBJ record and has drawing objects of
// its own; they are not the sheet's, whether or not the caller left them in.
TEST(XlsSheetObjects, EmbeddedChartSubstreamIsNotTheSheets) {
    const auto drawing = serialise(sheetDrawing({shape(spec(1025).corner(0, 4).named(u"Chart here")),
                                                 shape(spec(1026).corner(0, 6).withText())}));
    const auto pieces = drawing.pieces();
    const auto chartDrawing = serialise(sheetDrawing({shape(spec(2049).named(u"In chart").withText())}));
    for (const bool withChart : {true, false}) {
        SCOPED_TRACE(withChart ? "substream left in" : "substream taken out");
        Sheet sheet;
        sheet.begin().add(kMsoDrawing, pieces[0]).add(kObj, obj8(kChartObject, 1));
        if (withChart) {
            sheet.add(kBof, bof(0x0600, 0x20));
            sheet.drawing(chartDrawing, {{rec(kObj, obj8(kTextBoxObject, 1))}, textRecords(5, {compressedPiece("title")})});
            sheet.end();
        }
        sheet.add(kMsoDrawing, pieces[1]).add(kObj, obj8(kTextBoxObject, 2)).add(kMsoDrawing, pieces[2]);
        sheet.text8(4, {compressedPiece("mine")}).end();

        const SheetObjects objects = read(sheet);
        ASSERT_FALSE(objects.error) << objects.error->describe();
        ASSERT_EQ(objects.shapes.size(), 2u);
        EXPECT_EQ(objects.shapes[0].name, "Chart here");
        EXPECT_FALSE(objects.shapes[0].hasTextFrame);
        EXPECT_EQ(objects.shapes[1].name, "Text Box 2");
        EXPECT_EQ(objects.shapes[1].text, "mine");
        EXPECT_EQ(objects.shapes[1].bottomRow, 7u);
    }
}

// A chart sheet's objects are anchored within the chart; they have no cell.
TEST(XlsSheetObjects, ChartSheetObjectsHaveNoCell) {
    const auto drawing = serialise(sheetDrawing({shape(spec().corner(3000, 1400).withText())}));
    Sheet sheet;
    sheet.add(kBof, bof(0x0600, 0x20));
    sheet.drawing(drawing, {{rec(kObj, obj8(kOfficeArtObject, 3))}, textRecords(4, {compressedPiece("note")})}).end();
    const SheetObjects objects = read(sheet);
    ASSERT_EQ(objects.shapes.size(), 1u);
    EXPECT_EQ(objects.shapes[0].text, "note");
    EXPECT_EQ(objects.shapes[0].bottomRow, 0u);
    EXPECT_EQ(objects.shapes[0].rightColumn, 0u);
}

TEST(XlsSheetObjects, RecordsAfterTheSheetsEofAreNotRead) {
    Sheet sheet;
    sheet.begin().add(kObj, obj8(kRectangleObject, 1)).end().add(kObj, obj8(kRectangleObject, 2));
    const SheetObjects objects = read(sheet);
    ASSERT_EQ(objects.shapes.size(), 1u);
    EXPECT_EQ(objects.shapes[0].name, "Rectangle 1");
}

// ---- BIFF5/7: no drawing records; the OBJ record holds anchor and text ----

Bytes obj5TextBox(std::uint16_t id, std::uint16_t lastColumn, std::uint16_t lastRow, std::string_view text) {
    Bytes out(70, 0);
    auto put = [&](std::size_t at, std::uint16_t v) {
        out[at] = static_cast<unsigned char>(v);
        out[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    put(0, id);
    put(4, kTextBoxObject);
    put(6, id);
    put(18, lastColumn);
    put(22, lastRow);
    put(44, static_cast<std::uint16_t>(text.size()));
    put(48, 16);
    out.insert(out.end(), text.begin(), text.end());
    out.resize(out.size() + 16, 0);  // formatting runs
    return out;
}

Bytes note5(std::uint16_t row, std::uint16_t column, std::uint16_t total, std::string_view piece) {
    Bytes out{static_cast<unsigned char>(row), static_cast<unsigned char>(row >> 8),
              static_cast<unsigned char>(column), static_cast<unsigned char>(column >> 8),
              static_cast<unsigned char>(total), static_cast<unsigned char>(total >> 8)};
    out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

TEST(XlsSheetObjects, Biff5TextBoxTextAndNotesInTheCodePage) {
    Sheet sheet;
    sheet.begin(0x0500)
        .add(kObj, obj5TextBox(3, 2, 5, "Notes\n\xC4hnlich"))
        .add(kNote, note5(1, 2, 9, "long "))
        .add(kNote, note5(0xFFFF, 0, 4, "n\xF6te"))
        .end();
    const SheetObjects objects = read(sheet, false);
    ASSERT_FALSE(objects.error) << objects.error->describe();
    ASSERT_EQ(objects.shapes.size(), 2u);
    EXPECT_EQ(objects.shapes[0].name, "Text Box 3");
    EXPECT_FALSE(objects.shapes[0].nameStored || objects.shapes[1].nameStored) << "BIFF5 stores no names";
    EXPECT_EQ(objects.shapes[0].text, "Notes\n\u00C4hnlich");
    EXPECT_TRUE(objects.shapes[0].hasTextFrame);
    EXPECT_EQ(objects.shapes[0].bottomRow, 6u);
    EXPECT_EQ(objects.shapes[0].rightColumn, 3u);
    EXPECT_TRUE(objects.shapes[1].note);
    EXPECT_EQ(objects.shapes[1].text, "long n\u00F6te");
    EXPECT_EQ(objects.shapes[1].bottomRow, 2u);
    EXPECT_EQ(objects.shapes[1].rightColumn, 3u);
}

// A text too long for one record goes on in CONTINUE records; the runs still close it.
TEST(XlsSheetObjects, Biff5TextBoxTextContinuedInContinueRecord) {
    Bytes whole = obj5TextBox(1, 0, 0, "begins here and ends there");
    const std::size_t cut = 70 + 6;
    Sheet sheet;
    sheet.begin(0x0500)
        .add(kObj, Bytes(whole.begin(), whole.begin() + cut))
        .add(kContinue, Bytes(whole.begin() + cut, whole.end()))
        .end();
    const SheetObjects objects = read(sheet, false);
    ASSERT_EQ(objects.shapes.size(), 1u);
    EXPECT_EQ(objects.shapes[0].text, "begins here and ends there");
}

// Some writers of BIFF8 files give OBJ records in the older layout and no drawing.
TEST(XlsSheetObjects, Biff5LayoutObjectsInABiff8Sheet) {
    Sheet sheet;
    sheet.begin().add(kObj, obj5TextBox(1, 4, 9, "old style")).add(kObj, obj8(kRectangleObject, 2)).end();
    const SheetObjects objects = read(sheet);
    ASSERT_FALSE(objects.error) << objects.error->describe();
    ASSERT_EQ(objects.shapes.size(), 2u);
    EXPECT_EQ(objects.shapes[0].name, "Text Box 1");
    EXPECT_FALSE(objects.shapes[0].nameStored);
    EXPECT_EQ(objects.shapes[0].text, "old style");
    EXPECT_EQ(objects.shapes[0].bottomRow, 10u);
    EXPECT_EQ(objects.shapes[1].name, "Rectangle 2");
}

}  // namespace
}  // namespace veskaro::automation::xls
