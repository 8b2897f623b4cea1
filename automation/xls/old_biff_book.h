#pragma once
// Workbooks of the spreadsheet application's versions before compound files (2.x to
// 4.0): one bare BIFF2, BIFF3 or BIFF4 stream holding a single worksheet, chart or
// macro sheet, or a BIFF4 workbook whose globals hold its sheets one after another.
#include <cstdint>

#include "automation/book/reader_opening.h"
#include "automation/xls/record_stream.h"

namespace veskaro::automation::xls {

// The name the only sheet of a single-sheet file is given: the file stores none.
inline constexpr const char* kSingleSheetName = "Sheet 1";

// `legacyCodePage` is the user's code page for files that state none (0: guess it).
ReaderOpening openOldBiffBook(WorkbookStream stream, std::uint16_t legacyCodePage = 0);

}  // namespace veskaro::automation::xls
