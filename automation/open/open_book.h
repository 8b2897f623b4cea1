#pragma once
// Opens a workbook by what its bytes say it is, whatever its name.
#include <memory>
#include <string>

#include "automation/book/book_reader.h"
#include "automation/book/open_options.h"
#include "automation/book/reader_opening.h"
#include "automation/open/file_stamp.h"

namespace veskaro::automation {

// What every format's open gives, and what the open layer knows of the file itself.
struct OpenedBook : ReaderOpening {
    FileStamp stamp;  // of the file as it was opened
};

// The file is opened once, without waiting (a FIFO or a device never blocks the
// search), and read only when it is a regular file.
OpenedBook openBook(const std::string& path, const OpenOptions& options = {});
// The same for a workbook held in memory (the bytes must outlive the reader).
OpenedBook openBookBytes(const void* data, std::size_t size, const OpenOptions& options = {});

const char* describe(OpenProblem problem);

// Something that opens workbooks in place of their files (open_options.h).
class BookSource {
public:
    virtual ~BookSource() = default;
    virtual OpenedBook open(const std::string& path, const OpenOptions& options) = 0;
};

// Opens through the options' source when they name one, else the file itself.
inline OpenedBook openWorkbook(const std::string& path, const OpenOptions& options) {
    return options.source ? options.source->open(path, options) : openBook(path, options);
}

}  // namespace veskaro::automation
