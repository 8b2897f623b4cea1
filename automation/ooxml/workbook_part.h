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

// The sheet list of workbook.xml, in workbook order; `date1904`, when given, is set
// to whether serial dates count from 1904.
Result<std::vector<package::WorkbookSheet>> readWorkbookSheets(xml::SaxParser& parser, const package::PartSource& workbookPart,
                                                               bool* date1904 = nullptr);

}  // namespace veskaro::automation::ooxml
