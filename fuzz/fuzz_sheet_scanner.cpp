// The sheet reader's own XML scanner against the same reader on expat: where expat
// reads a part, the scanner must read it too and report the same cells in the same
// order, whether the part comes in one piece or in small ones; any input at all must
// end without a crash. The first byte picks the piece size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "automation/ooxml/parts.h"

namespace {

using namespace veskaro::automation;

class Record : public CellVisitor {
public:
    std::string cells;  // one line per cell
    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) override {
        cells += std::to_string(row) + ',' + std::to_string(column) + " #" + std::to_string(index) + '\n';
        return true;
    }
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        cells += std::to_string(row) + ',' + std::to_string(column) + ' ';
        cells.append(text);
        cells += '\n';
        return true;
    }
};

[[noreturn]] void disagree(const char* what, const std::string& expat, const std::string& scanner) {
    std::fprintf(stderr, "%s\n-- expat:\n%s\n-- scanner:\n%s\n", what, expat.c_str(), scanner.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::automation::ooxml;
    using veskaro::automation::package::PartSource;
    if (size < 1) return 0;
    const std::size_t piece = data[0] < 128 ? 0 : data[0] - 127u;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    xml::SaxParser parser;
    Record byExpat, byScanner;
    const auto expat = scanSheetCellsSax(parser, PartSource::inMemory("sheet.xml", text), byExpat);
    const auto part = piece == 0 ? PartSource::inMemory("sheet.xml", text) : PartSource::inPieces("sheet.xml", text, piece);
    const auto scanner = scanSheetCells(parser, part, byScanner);
    if (expat.ok()) {
        if (!scanner.ok()) disagree("expat reads the part, the scanner refuses it", byExpat.cells, scanner.error().describe());
        if (byExpat.cells != byScanner.cells) disagree("different cells", byExpat.cells, byScanner.cells);
    } else if (expat.error().expected.find("document type") != std::string::npos && scanner.ok()) {
        disagree("the scanner reads a document type declaration", expat.error().describe(), byScanner.cells);
    }
    return 0;
}
