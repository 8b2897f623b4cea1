#pragma once
// Writes a workbook the engine made as an .xlsx package, for a desktop program to
// show: texts as strings, each cell's number format and the sheet's font size,
// fitted column widths, the active sheet and its selection.
#include <string>

#include "automation/excel/new_book.h"

namespace veskaro::automation {

// `path` must not exist: nothing is ever overwritten. On failure returns false,
// leaves no file behind and says why in `error`.
bool WriteXlsx(const NewBook& book, const std::string& path, std::string& error);

}  // namespace veskaro::automation
