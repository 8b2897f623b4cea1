#pragma once
// Readers of the binary parts of a .xlsb package. Each takes its part as a
// PartSource, so tests and fuzzing reach them without building a zip.
#include <optional>
#include <string>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/cell_formats.h"
#include "automation/book/shared_strings.h"
#include "automation/book/text_pool.h"
#include "automation/package/part_source.h"
#include "automation/package/workbook_sheet.h"

namespace veskaro::automation::xlsb {

// The sheet list in workbook order, each with the relationship id of its part. The
// kind is left to the caller: only the relationship's type tells it. `date1904`, when
// given, is set to whether serial dates count from 1904.
Result<std::vector<package::WorkbookSheet>> readWorkbookBin(const package::PartSource& part, bool* date1904 = nullptr);
// The number formats (BrtFmt) and, in order, the format of each cell style (BrtXF
// within BrtBeginCellXFs), which a cell's style index counts in.
Result<CellFormats> readStylesBin(const package::PartSource& part, DateSystem dates);
// Rich runs joined (they are one string already), phonetic text left out. Damage in
// the part, a table shorter than its declared count, or text past the budget `pool`
// grants leave the strings read before, with the table's damage set.
SharedStrings readSharedStringsBin(const package::PartSource& part, TextPool& pool = TextPool::process());
// What a sheet's scan read past: cells it could not place or resolve.
struct SheetDamage {
    // Entries of the shared-string table the cells refer to: an index past it is damage.
    std::uint64_t sharedStrings = std::uint64_t{1} << 32;
    std::optional<ReadError> first;  // the first such cell, reported for the sheet's part
};
// Cached values of formula cells; formulas themselves are not turned back into text.
// Rows and columns past the sheet's, and shared string indexes past the table, are
// passed over and noted in `damage`. A number whose style in `formats` is a date,
// time or percentage is also passed its formula-bar text.
Result<void> scanSheetBin(const package::PartSource& part, CellVisitor& visitor, SheetDamage& damage,
                          const CellFormats& formats = CellFormats{});
// Cell notes, one shape each, anchored at their cell.
Result<void> readCommentsBin(const package::PartSource& part, std::vector<ShapeEntry>& out);

}  // namespace veskaro::automation::xlsb
