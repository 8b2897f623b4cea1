#pragma once
// Readers of the individual parts of a spreadsheet package.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/bounded_text.h"
#include "automation/book/cell_formats.h"
#include "automation/book/limits.h"
#include "automation/book/shared_strings.h"
#include "automation/book/text_pool.h"
#include "automation/package/part_source.h"
#include "automation/xml/sax_parser.h"

namespace veskaro::automation::ooxml {

// Text past the budget `pool` grants (the process's when not given) is left out and
// set as the table's damage.
Result<SharedStrings> readSharedStringsWithin(xml::SaxParser& parser, const package::PartSource& part, TextPool& pool);
Result<SharedStrings> readSharedStrings(xml::SaxParser& parser, const package::PartSource& part);
// The same on SaxParser alone: the reference the scanner is compared with.
Result<SharedStrings> readSharedStringsSax(xml::SaxParser& parser, const package::PartSource& part);
Result<void> scanSheetCells(xml::SaxParser& parser, const package::PartSource& part, CellVisitor& visitor);
// The same, where a number cell whose style formats it as a date, time or percentage
// is also passed its formula-bar text, after its number.
Result<void> scanFormattedCells(xml::SaxParser& parser, const package::PartSource& part, const CellFormats& formats,
                                CellVisitor& visitor);
// The same on SaxParser alone: the reference the scanner is compared with.
Result<void> scanSheetCellsSax(xml::SaxParser& parser, const package::PartSource& part, CellVisitor& visitor);
// The number formats of the styles part (styles.xml) for the cells' "s" indexes.
Result<CellFormats> readStyles(xml::SaxParser& parser, const package::PartSource& part, DateSystem dates);

}  // namespace veskaro::automation::ooxml
