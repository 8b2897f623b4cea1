// Drawing objects as a spreadsheet application lists them: text boxes and shapes
// (also inside groups), the chosen branch of alternate content only, pictures and
// charts without a text frame, form-control captions from legacy VML however
// sloppy, and one shape per note.
#include <gtest/gtest.h>

#include <algorithm>

#include "automation/excel/application.h"
#include "automation/ooxml/parts.h"
#include "automation/package/shape_parts.h"
#include "tests/automation/ooxml/package_probe.h"
#include "tests/support/minimal_ooxml.h"
#include "tests/support/xlsx_fixture.h"

namespace veskaro::automation::ooxml {
namespace {

using namespace package;

using probe::relationship;
using probe::relsXml;

// Markup built as strings goes through the drawing, VML and comments readers, and the shapes that
// come back are cut down to name, text and text-frame flag so that a whole list can be compared in
// one assertion. Those comparisons are by position, so order and duplicates count. Rows, columns
// and nameStored are left out of the cut-down form and asserted on the ShapeEntry itself. The last
// two tests read whole packages from disk instead and sort the texts first, so they fix which
// shapes are found but not in what order.
struct Seen {
    std::string name;
    std::string text;
    bool hasTextFrame;
    bool operator==(const Seen&) const = default;
};

// gtest finds this by argument-dependent lookup when a comparison fails; without it the failure
// would show raw bytes. Text is printed unescaped, so a line break in a caption appears as a real
// one.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{\"" << s.name << "\", \"" << s.text << "\", " << (s.hasTextFrame ? "text frame" : "no text frame")
               << "}";
}

// Keeps order and duplicates, so a shape reported twice fails the comparison instead of being
// hidden.
std::vector<Seen> seen(const std::vector<ShapeEntry>& shapes) {
    std::vector<Seen> out;
    for (const auto& s : shapes) out.push_back({s.name, s.text, s.hasTextFrame});
    return out;
}

// The root element is left open: whoever uses it appends the body and "</xdr:wsDr>". Only xdr, a
// and mc are bound here, so a fragment that needs another prefix has to declare it itself, as the
// chart does with c and r.
constexpr const char* kDrawingOpen =
    R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)";

// The numbers go into the markup as they are, counted from 0, while ShapeEntry counts from 1: the
// defaults 5 and 3 come back as bottomRow 6 and rightColumn 4. The top left corner is fixed at
// column 1, row 1.
std::string anchor(const std::string& body, int toRow = 5, int toCol = 3) {
    return "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
           "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>" +
           std::to_string(toCol) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(toRow) +
           "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>" + body + "<xdr:clientData/></xdr:twoCellAnchor>";
}

// Both arguments are pasted in unescaped, so they must already be valid XML, and paragraphs has to
// be whole a:p elements. The prefixes are bound only by kDrawingOpen. The id is 2 for every shape
// made here, so tests with several shapes tell them apart by name.
std::string textShape(const std::string& name, const std::string& paragraphs) {
    return R"(<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="2" name=")" + name +
           R"("/><xdr:cNvSpPr txBox="1"/></xdr:nvSpPr><xdr:spPr/><xdr:txBody><a:bodyPr/><a:lstStyle/>)" + paragraphs +
           "</xdr:txBody></xdr:sp>";
}

// EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns a
// value. After a failed read the caller still gets whatever was collected, and its own comparison
// runs on that.
std::vector<ShapeEntry> drawingShapes(const std::string& body) {
    xml::SaxParser parser;
    std::vector<ShapeEntry> out;
    auto status = readDrawingShapes(parser, PartSource::inMemory("xl/drawings/drawing1.xml",
                                                                 kDrawingOpen + body + "</xdr:wsDr>"),
                                    out);
    EXPECT_TRUE(status.ok()) << status.error().describe();
    return out;
}

TEST(OoxmlShapes, TextBoxParagraphsJoinWithLineBreaks) {
    // Runs of one paragraph join with nothing between them, so the space in "first line" is the
    // one stored in the first run. Both a paragraph end and a:br give one line break. The
    // paragraph holding only a:endParaRPr still counts as an empty line, hence "third", two
    // breaks, "fifth".
    auto shapes = drawingShapes(anchor(textShape(
        "TextBox 1", "<a:p><a:r><a:t>first </a:t></a:r><a:r><a:rPr b=\"1\"/><a:t>line</a:t></a:r></a:p>"
                     "<a:p><a:r><a:t>second</a:t></a:r><a:br/><a:r><a:t>third</a:t></a:r></a:p>"
                     "<a:p><a:endParaRPr/></a:p><a:p><a:r><a:t>fifth</a:t></a:r></a:p>")));
    EXPECT_EQ(seen(shapes), (std::vector<Seen>{{"TextBox 1", "first line\nsecond\nthird\n\nfifth", true}}));
    // Fatal, since the lines below index the first element.
    ASSERT_EQ(shapes.size(), 1u);
    // The name comes from the name attribute of cNvPr. The VML button further down, which has only
    // an id, gives false here.
    EXPECT_TRUE(shapes[0].nameStored);
    EXPECT_EQ(shapes[0].bottomRow, 6u) << "anchor rows count from 0";
    EXPECT_EQ(shapes[0].rightColumn, 4u);
}

TEST(OoxmlShapes, GroupsAlternateContentPicturesAndCharts) {
    // Two groups, one inside the other, each with one text shape. Neither group is expected in the
    // result; only the shapes within them are listed, whatever their depth.
    const std::string group =
        R"(<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id="10" name="Group 10"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/>)" +
        textShape("Inner 1", "<a:p><a:r><a:t>inside</a:t></a:r></a:p>") +
        R"(<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id="11" name="Group 11"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/>)" +
        textShape("Inner 2", "<a:p><a:r><a:t>deeper</a:t></a:r></a:p>") + "</xdr:grpSp></xdr:grpSp>";
    // Here the alternate content wraps whole anchors. Reading both branches would list "Chosen"
    // and "Fallback", two shapes where the user sees one.
    const std::string alternate =
        R"(<mc:AlternateContent><mc:Choice Requires="a14">)" +
        anchor(textShape("Chosen", "<a:p><a:r><a:t>new style</a:t></a:r></a:p>")) +
        "</mc:Choice><mc:Fallback>" + anchor(textShape("Fallback", "<a:p><a:r><a:t>old style</a:t></a:r></a:p>")) +
        "</mc:Fallback></mc:AlternateContent>";
    // The descr attribute is filled on purpose: the description must not turn up as the picture's
    // text, which is expected to be empty.
    const std::string picture =
        R"(<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="3" name="Picture 3" descr="total"/><xdr:cNvPicPr/></xdr:nvPicPr>)"
        R"(<xdr:blipFill/><xdr:spPr/></xdr:pic>)";
    // The relationship id leads nowhere, as the drawing is a single part in memory. The frame's
    // own name is enough to list the chart.
    const std::string chart =
        R"(<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="4" name="Chart 4"/><xdr:cNvGraphicFramePr/>)"
        R"(</xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
        R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rId1" xmlns:r="urn:r"/></a:graphicData></a:graphic></xdr:graphicFrame>)";
    // Four pieces give five entries: two from the group, one from the alternate content, then the
    // picture and the chart, in document order.
    auto shapes = drawingShapes(anchor(group) + alternate + anchor(picture) + anchor(chart));
    EXPECT_EQ(seen(shapes), (std::vector<Seen>{{"Inner 1", "inside", true},
                                               {"Inner 2", "deeper", true},
                                               {"Chosen", "new style", true},
                                               {"Picture 3", "", false},
                                               {"Chart 4", "", false}}));
}

// The shape opens before the alternate content and closes after it, so its name comes from outside
// the branches and its text from inside one. Skipping the Fallback must not end or restart the
// shape. Reading both branches would add "twice" to the text.
TEST(OoxmlShapes, AlternateContentInsideAShapeKeepsTheShapeWhole) {
    const std::string body =
        R"(<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="2" name="Box"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/>)"
        R"(<mc:AlternateContent><mc:Choice Requires="a14"><xdr:txBody><a:p><a:r><a:t>once</a:t></a:r></a:p></xdr:txBody></mc:Choice>)"
        R"(<mc:Fallback><xdr:txBody><a:p><a:r><a:t>twice</a:t></a:r></a:p></xdr:txBody></mc:Fallback></mc:AlternateContent></xdr:sp>)";
    EXPECT_EQ(seen(drawingShapes(anchor(body))), (std::vector<Seen>{{"Box", "once", true}}));
}

// VML as spreadsheet applications write it: pretty-printed, HTML-like text boxes.
constexpr const char* kButtonVml = R"(<xml xmlns:v="urn:schemas-microsoft-com:vml"
 xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel">
 <o:shapelayout v:ext="edit">
  <o:idmap v:ext="edit" data="1"/>
 </o:shapelayout><v:shapetype id="_x0000_t201" coordsize="21600,21600" o:spt="201"
  path="m,l,21600r21600,l21600,xe">
  <v:stroke joinstyle="miter"/>
  <v:path shadowok="f" o:extrusionok="f" strokeok="f" fillok="f" o:connecttype="rect"/>
  <o:lock v:ext="edit" shapetype="t"/>
 </v:shapetype><v:shape id="_x0000_s1025" type="#_x0000_t201" style='position:absolute;
  margin-left:48pt;margin-top:15pt;width:96pt;height:30pt;z-index:1'
  o:button="t" fillcolor="buttonFace [67]" strokecolor="windowText [64]" o:insetmode="auto">
  <v:fill color2="buttonFace [67]" o:detectmouseclick="t"/>
  <o:lock v:ext="edit" rotation="t"/>
  <v:textbox style='mso-direction-alt:auto' o:singleclick="f">
   <div style='text-align:center'><font face="Segoe UI" size="160" color="#000000">Run total</font></div>
  </v:textbox>
  <x:ClientData ObjectType="Button">
   <x:Anchor>
    1, 0, 1, 0, 3, 0, 3, 0</x:Anchor>
   <x:PrintObject>False</x:PrintObject>
   <x:AutoFill>False</x:AutoFill>
   <x:FmlaMacro>[0]!Run_Click</x:FmlaMacro>
   <x:TextHAlign>Center</x:TextHAlign>
   <x:TextVAlign>Center</x:TextVAlign>
  </x:ClientData>
 </v:shape></xml>)";

// The caption sits in a font element inside a div inside the text box, with line breaks and
// indentation around each. Only "Run total" may remain of all that.
TEST(OoxmlVmlShapes, ButtonCaptionAsTheApplicationShowsIt) {
    std::vector<ShapeEntry> shapes;
    // The VML is handed over as plain text, with no SaxParser and no part name, unlike drawings
    // and notes.
    readVmlShapes(kButtonVml, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(shapes[0].hasTextFrame);
    EXPECT_EQ(shapes[0].text, "Run total") << "layout whitespace between the VML tags is not caption text";
    EXPECT_FALSE(shapes[0].nameStored) << "the id is the drawing's own, not the control's name";
    // The anchor lists left column, offset, top row, offset, right column, offset, bottom row,
    // offset. In "1, 0, 1, 0, 3, 0, 3, 0" the right column and bottom row are both 3 counted from
    // 0, so both come out as 4.
    EXPECT_EQ(shapes[0].bottomRow, 4u);
    EXPECT_EQ(shapes[0].rightColumn, 4u);
}

TEST(OoxmlVmlShapes, SloppyMarkupStillGivesTheCaptions) {
    // No fragment has a root element or declares its v and x prefixes, so a strict XML parser
    // would reject them. Unclosed br and font tags, unquoted attributes and upper-case tags are
    // tolerated; v:rect counts like v:shape; &#x20AC; becomes € and &#233; becomes é, while an
    // unknown entity or bad number stays as written. A drop-down without a text box is listed
    // without a text frame. Commented-out shapes, notes and a shape cut off before its end give
    // nothing.
    const std::pair<const char*, std::vector<Seen>> cases[] = {
        {R"(<v:shape id="a"><v:textbox><div>Line one<br>Line two</div></v:textbox><x:ClientData ObjectType="Label"></x:ClientData></v:shape>)",
         {{"a", "Line one\nLine two", true}}},
        {R"(<v:shape id="b"><v:textbox><div><font face=Arial>R&amp;D &lt;team&gt; &#x20AC;5 &#233;</font></v:textbox><x:ClientData ObjectType="Checkbox"/></v:shape>)",
         {{"b", "R&D <team> €5 é", true}}},
        {R"(<v:rect id="c"><v:textbox><DIV>UPPER<BR>case</DIV></v:textbox><x:ClientData ObjectType="GBox"></x:ClientData></v:rect>)",
         {{"c", "UPPER\ncase", true}}},
        {R"(<!-- <v:shape id="x"><v:textbox>commented out</v:textbox></v:shape> --><v:shape id="d"><x:ClientData ObjectType="Drop"></x:ClientData></v:shape>)",
         {{"d", "", false}}},
        {R"(<v:shape id="note"><v:textbox><div>note text</div></v:textbox><x:ClientData ObjectType="Note"></x:ClientData></v:shape>)",
         {}},
        {R"(<v:shape id="e"><v:textbox><div>cut off)", {}},
        {R"(<v:shape id="f"><v:textbox><div>stray & ampersand &bogus; &#xZZ;</div></v:textbox><x:ClientData ObjectType="Label"/></v:shape>)",
         {{"f", "stray & ampersand &bogus; &#xZZ;", true}}},
    };
    for (const auto& [vml, expected] : cases) {
        std::vector<ShapeEntry> shapes;
        readVmlShapes(vml, shapes);
        // The cases have no title, so the markup itself is printed to show which one failed.
        EXPECT_EQ(seen(shapes), expected) << vml;
    }
}

TEST(OoxmlComments, OneShapePerNoteAtItsCellWithPhoneticsLeftOut) {
    // The line break before "check total" opens a run marked xml:space="preserve" and must
    // survive. The second note carries the escape _x000D_, which stands for a carriage return, and
    // a phonetic run whose reading is no part of the note's text. C3 is written before A1 to show
    // that notes keep the order of the part, not of the cells.
    const std::string xml =
        R"(<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><authors><author>Mika</author></authors><commentList>)"
        R"(<comment ref="C3" authorId="0"><text><r><rPr><b/></rPr><t>Mika:</t></r><r><t xml:space="preserve">)"
        "\n"
        R"(check total</t></r></text></comment>)"
        R"(<comment ref="A1" authorId="0"><text><t>東京_x000D_</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh></text></comment>)"
        R"(</commentList></comments>)";
    xml::SaxParser parser;
    std::vector<ShapeEntry> shapes;
    auto status = readComments(parser, PartSource::inMemory("xl/comments1.xml", xml), shapes);
    ASSERT_TRUE(status.ok()) << status.error().describe();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].text, "Mika:\ncheck total");
    // The ref C3 gives row 3 and column 3 directly. A cell reference already counts from 1, so
    // nothing is added as it is for anchors.
    EXPECT_EQ(shapes[0].bottomRow, 3u);
    EXPECT_EQ(shapes[0].rightColumn, 3u);
    // The escape has become a real carriage return, and the katakana reading is gone.
    EXPECT_EQ(shapes[1].text, "東京\r");
    EXPECT_TRUE(shapes[0].hasTextFrame && shapes[1].hasTextFrame);
    EXPECT_FALSE(shapes[0].nameStored || shapes[1].nameStored) << "a note is named by its number";
}

// A workbook as a spreadsheet writer saves it: text box, notes with their VML note
// shapes beside them, through the facade the search uses.
TEST(OoxmlShapesBook, TextBoxAndNotesOnceEachThroughTheFacade) {
    fixtures::XlsxFixture book;
    book.sheet("S").text("A1", "x").comment("B2", "first note").comment("D4", "second note")
        .textBox("C6", "Box line 1\nBox line 2");
    fixtures::TempDir dir;
    ASSERT_TRUE(book.save(dir.file("s.xlsx"))) << book.error();
    auto app = Application::Create();
    Workbook& wb = app->WorkBooks().Open(dir.file("s.xlsx").string());
    const Shapes shapes = wb.sheets().item(1).shapes();
    std::vector<std::string> texts;
    // Facade items count from 1 to count() inclusive. Each shape is asked for its text frame, so
    // one without a frame would throw here and fail the test.
    for (int k = 1; k <= shapes.count(); ++k) texts.push_back(shapes.item(k)->textFrame().characters().Text());
    std::sort(texts.begin(), texts.end());
    // Three texts, each once. A note taken both from the comments part and from its VML shape
    // would appear twice.
    EXPECT_EQ(texts, (std::vector<std::string>{"Box line 1\nBox line 2", "first note", "second note"}));
    // Both ends are tried: with three shapes, 0 and 4 must throw rather than wrap around or return
    // something empty.
    EXPECT_THROW(shapes.item(0), EOleSysError);
    EXPECT_THROW(shapes.item(shapes.count() + 1), EOleSysError);
}

// The legacy drawing, the drawing and the notes of one sheet, each related once, and
// the drawing related a second time: a part is one set of shapes however often it
// is related.
TEST(OoxmlShapesBook, EveryDrawingPartOfASheetCountsOnce) {
    auto book = fixtures::minimalOoxml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    // This note is spliced into the button's VML just before the closing tag, giving one legacy
    // drawing with a control and a note. Its text matches the one in the comments part, so
    // counting it from both places would show as a second "note text".
    const std::string noteVml =
        R"(<v:shape id="_x0000_s2049" type="#_x0000_t202"><v:textbox><div>note text</div></v:textbox>)"
        R"(<x:ClientData ObjectType="Note"><x:Row>1</x:Row><x:Column>1</x:Column></x:ClientData></v:shape>)";
    const std::string comments =
        R"(<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><authors><author/></authors>)"
        R"(<commentList><comment ref="B2" authorId="0"><text><t>note text</t></text></comment></commentList></comments>)";
    // rId1 and rId4 spell the same part differently: "../drawings/drawing1.xml" from xl/worksheets
    // and "/xl/drawings/drawing1.xml" from the root. Comparing the raw targets would miss that, so
    // the duplicate has to be found after they are resolved.
    book.extraParts = {
        {"xl/worksheets/_rels/sheet1.xml.rels",
         relsXml(relationship("rId1", "drawing", "../drawings/drawing1.xml") +
                 relationship("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                 relationship("rId3", "comments", "../comments1.xml") +
                 relationship("rId4", "drawing", "/xl/drawings/drawing1.xml"))},
        {"xl/drawings/drawing1.xml",
         kDrawingOpen + anchor(textShape("TextBox 1", "<a:p><a:r><a:t>box</a:t></a:r></a:p>")) + "</xdr:wsDr>"},
        {"xl/drawings/vmlDrawing1.vml", std::string(kButtonVml).insert(std::string(kButtonVml).rfind("</xml>"), noteVml)},
        {"xl/comments1.xml", comments}};
    fixtures::TempDir dir;
    auto opened = probe::openEntries(dir, book.entries());
    // Fatal, because the reader is dereferenced right below.
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    auto shapes = probe::sheetShapes(*opened.reader, 0);
    // All the related parts must have been read; otherwise a missing shape could be a read failure
    // in disguise.
    EXPECT_EQ(shapes.unreadable, std::vector<std::string>{});
    std::vector<std::string> texts;
    for (const auto& s : shapes.shapes) texts.push_back(s.text);
    std::sort(texts.begin(), texts.end());
    // The button comes from the VML, the box from the drawing and the note from the comments part.
    // The box appears once although its drawing is related twice.
    EXPECT_EQ(texts, (std::vector<std::string>{"Run total", "box", "note text"}));
}

}  // namespace
}  // namespace veskaro::automation::ooxml
