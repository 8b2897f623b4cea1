#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/ooxml/part_source.h"
#include "automation/xml/sax_parser.h"

namespace veskaro::automation::ooxml {

struct WorkbookSheet {
    SheetEntry entry;
    std::string relationshipId;
};

inline constexpr std::size_t kMaxSheets = 65'536;

// The sheet list of workbook.xml, in workbook order.
Result<std::vector<WorkbookSheet>> readWorkbookSheets(xml::SaxParser& parser, const PartSource& workbookPart);

}  // namespace veskaro::automation::ooxml
