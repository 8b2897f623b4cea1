/*
 * Builds the XML of a drawing part as one string, with a shape for each text box. A box's cell
 * position and size are written twice: as cell anchors, and as lengths in EMU worked out from
 * default cell sizes. Its text is split at newlines into paragraphs and escaped on the way in.
 */
#include "tools/textbox_drawing.h"

#include <string_view>

#include "tools/xml_escape.h"

namespace veskaro::fixtures {

namespace {

// Default column width and row height in EMU, so the shape's own extent matches its anchor.
constexpr std::int64_t kColumnEmu = 609600;
constexpr std::int64_t kRowEmu = 190500;

std::string marker(const char* tag, std::uint64_t col, std::uint64_t row) {
    return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>0</xdr:colOff>" +
           "<xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + tag + ">";
}

std::string paragraph(std::string_view line) {
    // An empty line has no run, only end-of-paragraph properties, so a blank line keeps its place
    // and font size.
    if (line.empty()) return "<a:p><a:endParaRPr sz=\"1100\"/></a:p>";
    return "<a:p><a:r><a:rPr sz=\"1100\"/><a:t>" + xmlEscape(line) + "</a:t></a:r></a:p>";
}

// Gives one paragraph more than there are newlines: empty text gives one empty paragraph, and
// "a\n" gives two, the second empty.
std::string paragraphs(std::string_view text) {
    std::string xml;
    for (;;) {
        const auto end = text.find('\n');
        xml += paragraph(text.substr(0, end));
        if (end == std::string_view::npos) return xml;
        text.remove_prefix(end + 1);
    }
}

std::string shapeProperties(const TextBox& box) {
    // The constants are 64-bit, so the products do not overflow. Column 2 gives x = 1219200, and a
    // height of 4 rows gives cy = 762000.
    const auto x = std::to_string(box.col * kColumnEmu);
    const auto y = std::to_string(box.row * kRowEmu);
    const auto cx = std::to_string(box.widthCols * kColumnEmu);
    const auto cy = std::to_string(box.heightRows * kRowEmu);
    return "<xdr:spPr><a:xfrm><a:off x=\"" + x + "\" y=\"" + y + "\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
           "<a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill>"
           "<a:ln w=\"9525\" cmpd=\"sng\"><a:solidFill><a:schemeClr val=\"lt1\"><a:shade val=\"50000\"/>"
           "</a:schemeClr></a:solidFill></a:ln></xdr:spPr>";
}

// The end marker sits at offset 0 of the cell just past the box: column 2 with width 5 ends at
// column 7. The sums are widened to 64 bits first, so a large row plus height cannot wrap.
std::string anchor(const TextBox& box, int shapeId) {
    const auto id = std::to_string(shapeId);
    const auto name = "TextBox " + std::to_string(shapeId - 1);
    return "<xdr:twoCellAnchor>" + marker("from", box.col, box.row) +
           marker("to", std::uint64_t{box.col} + box.widthCols, std::uint64_t{box.row} + box.heightRows) +
           "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + id + "\" name=\"" + name +
           "\"/><xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr>" + shapeProperties(box) +
           "<xdr:txBody><a:bodyPr vertOverflow=\"clip\" wrap=\"square\" rtlCol=\"0\" anchor=\"t\"/><a:lstStyle/>" +
           paragraphs(box.text) + "</xdr:txBody></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>";
}

}  // namespace

std::string textBoxDrawingXml(const std::vector<TextBox>& boxes) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
    int shapeId = 2;  // Excel keeps id 1 for the drawing itself
    // Each shape needs its own id within the drawing. The first box gets id 2 and the name
    // "TextBox 1".
    for (const auto& box : boxes) xml += anchor(box, shapeId++);
    return xml + "</xdr:wsDr>";
}

}  // namespace veskaro::fixtures
