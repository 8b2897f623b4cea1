#pragma once
// Readers of the individual parts of a spreadsheet package.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/bounded_text.h"
#include "automation/book/limits.h"
#include "automation/book/shared_strings.h"
#include "automation/package/part_source.h"
#include "automation/xml/sax_parser.h"

namespace veskaro::automation::ooxml {

Result<SharedStrings> readSharedStrings(xml::SaxParser& parser, const package::PartSource& part);
// The same on SaxParser alone: the reference the scanner is compared with.
Result<SharedStrings> readSharedStringsSax(xml::SaxParser& parser, const package::PartSource& part);
Result<void> scanSheetCells(xml::SaxParser& parser, const package::PartSource& part, CellVisitor& visitor);
// The same on SaxParser alone: the reference the scanner is compared with.
Result<void> scanSheetCellsSax(xml::SaxParser& parser, const package::PartSource& part, CellVisitor& visitor);

}  // namespace veskaro::automation::ooxml
