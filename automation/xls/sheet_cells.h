#pragma once
// The cells of one worksheet, macro sheet or dialog sheet substream, in record order.
#include <cstdint>
#include <span>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/cell_formats.h"
#include "automation/xls/code_page.h"
#include "automation/xls/record_stream.h"

namespace veskaro::automation::xls {

struct CellScanContext {
    WorkbookStream stream;
    std::uint64_t position = 0;  // of the sheet's BOF
    bool biff8 = true;
    const CodePage* codePage = nullptr;
    const char* part = "Workbook";
    // Receives damage read past: records whose cells are read only in part.
    std::vector<ReadError>* damage = nullptr;
    // The styles' number formats: a date, time or percentage is also passed its
    // formula-bar text. None when not given.
    const CellFormats* formats = nullptr;
};

// Cells read before damage are passed on; the damage that ends the sheet is the error
// returned. A sheet whose EOF comes before the stream's bytes for it end (the records
// lost their boundaries and fell on a false one) is such damage.
Result<void> scanSheetCells(const CellScanContext& sheet, CellVisitor& visitor);

}  // namespace veskaro::automation::xls
