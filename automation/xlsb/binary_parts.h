#pragma once
// Readers of the binary parts of a .xlsb package. Each takes its part as a
// PartSource, so tests and fuzzing reach them without building a zip.
#include <string>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/shared_strings.h"
#include "automation/package/part_source.h"
#include "automation/package/workbook_sheet.h"

namespace veskaro::automation::xlsb {

// The sheet list in workbook order, each with the relationship id of its part. The
// kind is left to the caller: only the relationship's type tells it.
Result<std::vector<package::WorkbookSheet>> readWorkbookBin(const package::PartSource& part);
// Rich runs joined (they are one string already), phonetic text left out.
Result<SharedStrings> readSharedStringsBin(const package::PartSource& part);
// Cached values of formula cells; formulas themselves are not turned back into text.
Result<void> scanSheetBin(const package::PartSource& part, CellVisitor& visitor);
// Cell notes, one shape each, anchored at their cell.
Result<void> readCommentsBin(const package::PartSource& part, std::vector<ShapeEntry>& out);

}  // namespace veskaro::automation::xlsb
