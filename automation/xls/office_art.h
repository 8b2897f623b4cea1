#pragma once
// The OfficeArt records of one sheet's drawing (its DgContainer, carried by the
// sheet's MSODRAWING records): the shapes in drawing order, groups flattened, with
// what the OBJ records do not say: a shape's own name and the cells it covers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veskaro::automation::xls {

struct DrawnShape {
    std::string name;             // wzName in UTF-8; empty when the shape has none
    std::uint32_t bottomRow = 0;  // 1-based cell under the bottom-right corner, 0 unknown;
    std::uint32_t rightColumn = 0;  // a shape inside a group takes its outermost group's
    bool textbox = false;         // has a client text box: a TXO record holds its text
    // Position in the drawing just after the shape's OfficeArtClientData: the point at
    // which the sheet gives the shape's OBJ record.
    std::uint64_t clientDataEnd = 0;
};

struct DrawingShapes {
    std::vector<DrawnShape> shapes;  // those with client data, as OBJ records follow them
    // Where the drawing is damaged; the shapes before it stand.
    std::optional<std::uint64_t> damageAt;
    std::string expected;
};

DrawingShapes readDrawingShapes(std::span<const unsigned char> drawing);

}  // namespace veskaro::automation::xls
