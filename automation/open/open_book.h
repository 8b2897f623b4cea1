#pragma once
// Opens a workbook by what its bytes say it is, whatever its name.
#include <memory>
#include <string>

#include "automation/book/book_reader.h"

namespace veskaro::automation {

enum class OpenProblem { None, Unreadable, Encrypted, Unsupported, NotWorkbook, Damaged };

struct OpenedBook {
    std::unique_ptr<BookReader> reader;  // set when problem is None
    OpenProblem problem = OpenProblem::None;
    ReadError error;
};

OpenedBook openBook(const std::string& path);
// The same for a workbook held in memory (the bytes must outlive the reader).
OpenedBook openBookBytes(const void* data, std::size_t size);

const char* describe(OpenProblem problem);

}  // namespace veskaro::automation
