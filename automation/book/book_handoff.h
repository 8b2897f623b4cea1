#pragma once
// The probe reads a workbook's structure to learn whether it can be read, and the
// search opens the same workbook right after. The probed reader is kept for that
// next open, on the same thread, as long as the file has not changed meanwhile.
#include <memory>
#include <string>

#include "automation/book/book_reader.h"

namespace veskaro::automation {

void KeepProbedBook(const std::string& path, std::unique_ptr<BookReader> reader);
// The kept reader for `path`, or null; either way nothing is kept afterwards.
std::unique_ptr<BookReader> TakeProbedBook(const std::string& path);

}  // namespace veskaro::automation
