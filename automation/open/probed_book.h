#pragma once
// The probe reads a workbook's structure to learn whether it can be read, and the
// search opens the same workbook right after. The probe's reader travels to that
// open as this value, so the structure is read once; it is used only while the file
// is the one that was probed.
#include <memory>
#include <optional>
#include <string>

#include "automation/book/book_reader.h"
#include "automation/open/file_stamp.h"

namespace veskaro::automation {

class ProbedBook {
public:
    ProbedBook() = default;
    // `stamp` is that of the file the reader read.
    ProbedBook(const std::string& path, FileStamp stamp, std::unique_ptr<BookReader> reader);

    bool empty() const { return reader_ == nullptr; }

    // The reader, when `path` is the probed file and its size and last write are
    // still those seen by the probe; null otherwise. Nothing is kept afterwards.
    std::unique_ptr<BookReader> take(const std::string& path);

private:
    std::string path_;
    FileStamp stamp_;
    std::unique_ptr<BookReader> reader_;
};

}  // namespace veskaro::automation
