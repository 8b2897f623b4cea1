#pragma once
// The cells of one worksheet, macro sheet or dialog sheet substream, in record order.
#include <cstdint>
#include <span>

#include "automation/book/book_reader.h"
#include "automation/xls/code_page.h"
#include "automation/xls/record_stream.h"

namespace veskaro::automation::xls {

struct CellScanContext {
    WorkbookStream stream;
    std::uint64_t position = 0;  // of the sheet's BOF
    bool biff8 = true;
    const CodePage* codePage = nullptr;
    const char* part = "Workbook";
};

// Cells read before damage are passed on; the damage is the error returned.
Result<void> scanSheetCells(const CellScanContext& sheet, CellVisitor& visitor);

}  // namespace veskaro::automation::xls
