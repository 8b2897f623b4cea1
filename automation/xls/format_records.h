#pragma once
// The number formats of a legacy workbook's cell styles: FORMAT, XF and DATEMODE in
// the workbook globals, read the first time a sheet's cells are.
#include <optional>

#include "automation/book/cell_formats.h"
#include "automation/xls/code_page.h"
#include "automation/xls/record_stream.h"

namespace veskaro::automation::xls {

struct FormatReading {
    CellFormats formats;  // what could be read
    std::optional<ReadError> damage;  // the first record that could not be
};

FormatReading readFormatRecords(const WorkbookStream& stream, bool biff8, const CodePage& codePage, const char* part);

}  // namespace veskaro::automation::xls
