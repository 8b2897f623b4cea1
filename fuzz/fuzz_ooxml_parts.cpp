// Feeds arbitrary text to each part reader directly, past the zip layer whose
// checksums would turn most mutations away before any XML is read.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "automation/ooxml/parts.h"
#include "automation/package/relationships.h"
#include "automation/package/shape_parts.h"
#include "automation/ooxml/workbook_part.h"

namespace {

class Visitor : public veskaro::automation::CellVisitor {
public:
    bool sharedString(std::uint32_t, std::uint32_t, std::uint32_t) override { return true; }
    bool text(std::uint32_t, std::uint32_t, std::string_view) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::automation;
    using namespace veskaro::automation::ooxml;
    using namespace veskaro::automation::package;
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const PartSource part = PartSource::inMemory("part.xml", text);
    xml::SaxParser parser;
    std::vector<ShapeEntry> shapes;
    Visitor visitor;
    switch (data[0] % 7) {
        case 0: (void)readSharedStrings(parser, part); break;
        case 1: (void)scanSheetCells(parser, part, visitor); break;
        case 2: (void)readDrawingShapes(parser, part, shapes); break;
        case 3: (void)readComments(parser, part, shapes); break;
        case 4: readVmlShapes(text, shapes); break;
        case 5:  // the two parts read once per workbook
            (void)readWorkbookSheets(parser, part);
            (void)readStyles(parser, part, DateSystem::From1900);
            break;
        case 6: (void)parseRelationships(parser, part, "xl/worksheets/sheet1.xml"); break;
    }
    return 0;
}
