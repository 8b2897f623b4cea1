#pragma once
// Readers of the individual parts of a spreadsheet package.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/ooxml/part_source.h"
#include "automation/xml/sax_parser.h"

namespace veskaro::automation::ooxml {

inline constexpr std::size_t kMaxSharedStrings = 8'000'000;
inline constexpr std::uint64_t kMaxSharedStringBytes = 1024ull << 20;
// Longer texts are cut: a cell holds at most 32,767 characters, and this keeps one
// hostile text node from holding memory.
inline constexpr std::size_t kMaxTextBytes = 4u << 20;
inline constexpr std::size_t kMaxShapes = 100'000;

Result<std::vector<std::string>> readSharedStrings(xml::SaxParser& parser, const PartSource& part);
// The same on SaxParser alone: the reference the scanner is compared with.
Result<std::vector<std::string>> readSharedStringsSax(xml::SaxParser& parser, const PartSource& part);
Result<void> scanSheetCells(xml::SaxParser& parser, const PartSource& part, CellVisitor& visitor);
// The same on SaxParser alone: the reference the scanner is compared with.
Result<void> scanSheetCellsSax(xml::SaxParser& parser, const PartSource& part, CellVisitor& visitor);
// DrawingML shapes (text boxes, auto shapes, groups flattened, pictures, charts).
Result<void> readDrawingShapes(xml::SaxParser& parser, const PartSource& part, std::vector<ShapeEntry>& out);
// Legacy VML shapes: form controls and their captions. Notes are skipped here; they
// are read from the comments part. VML is often not well-formed XML, so this reader
// scans tags leniently instead of parsing.
void readVmlShapes(std::string_view vml, std::vector<ShapeEntry>& out);
// Cell notes, one shape each, anchored at their cell.
Result<void> readComments(xml::SaxParser& parser, const PartSource& part, std::vector<ShapeEntry>& out);

// "AB12" -> column 28, row 12 (1-based); false when it is no cell reference.
bool parseCellReference(std::string_view ref, std::uint32_t& row, std::uint32_t& column);

// Appends text to `buffer` up to kMaxTextBytes.
inline void appendBounded(std::string& buffer, std::string_view text) {
    if (buffer.size() >= kMaxTextBytes) return;
    buffer.append(text.substr(0, kMaxTextBytes - buffer.size()));
}

}  // namespace veskaro::automation::ooxml
