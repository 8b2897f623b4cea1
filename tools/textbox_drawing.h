#pragma once
// DrawingML for text boxes on a worksheet. The installed libxlsxwriter cannot write
// shapes, yet text typed into a shape is text a search has to find.
#include <cstdint>
#include <string>
#include <vector>

namespace veskaro::fixtures {

struct TextBox {
    int worksheet = 1;            // N of xl/worksheets/sheetN.xml: counts worksheets only, from 1
    std::uint32_t row = 0;        // top-left cell, zero-based
    std::uint16_t col = 0;
    std::uint16_t widthCols = 5;
    std::uint32_t heightRows = 4;
    std::string text;             // UTF-8; '\n' starts a new paragraph
};

// One drawing part holding every box, anchored to cells so it moves with them.
std::string textBoxDrawingXml(const std::vector<TextBox>& boxes);

}  // namespace veskaro::fixtures
