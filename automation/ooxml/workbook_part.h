#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/xml/sax_parser.h"

namespace veskaro::automation::ooxml {

struct WorkbookSheet {
    SheetEntry entry;
    std::string relationshipId;
};

inline constexpr std::size_t kMaxSheets = 65'536;

// The sheet list of workbook.xml, in workbook order.
Result<std::vector<WorkbookSheet>> readWorkbookSheets(const zip::ZipArchive& archive, xml::SaxParser& parser,
                                                      const zip::Entry& workbookPart);

}  // namespace veskaro::automation::ooxml
