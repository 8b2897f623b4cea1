#pragma once
// Readers of the parts that hold a sheet's shapes in every spreadsheet package, text
// or binary: DrawingML drawings, legacy VML and XML comments.
#include <string_view>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/bounded_text.h"
#include "automation/book/limits.h"
#include "automation/package/part_source.h"
#include "automation/xml/sax_parser.h"

namespace veskaro::automation::package {

// DrawingML shapes (text boxes, auto shapes, groups flattened, pictures, charts).
Result<void> readDrawingShapes(xml::SaxParser& parser, const PartSource& part, std::vector<ShapeEntry>& out);
// Legacy VML shapes: form controls and their captions. Notes are skipped here; they
// are read from the comments part. VML is often not well-formed XML, so this reader
// scans tags leniently instead of parsing.
void readVmlShapes(std::string_view vml, std::vector<ShapeEntry>& out);
// Cell notes, one shape each, anchored at their cell.
Result<void> readComments(xml::SaxParser& parser, const PartSource& part, std::vector<ShapeEntry>& out);

}  // namespace veskaro::automation::package
