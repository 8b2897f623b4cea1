#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/limits.h"
#include "automation/package/part_source.h"
#include "automation/package/workbook_sheet.h"
#include "automation/xml/sax_parser.h"

namespace veskaro::automation::ooxml {

// The sheet list of workbook.xml, in workbook order.
Result<std::vector<package::WorkbookSheet>> readWorkbookSheets(xml::SaxParser& parser, const package::PartSource& workbookPart);

}  // namespace veskaro::automation::ooxml
