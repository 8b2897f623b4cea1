/*
 * Hands over a reader made earlier, at most once, provided the path and the file's current stamp
 * still match.
 */
#include "automation/open/probed_book.h"

namespace veskaro::automation {

ProbedBook::ProbedBook(const std::string& path, FileStamp stamp, std::unique_ptr<BookReader> reader)
    : path_(path), stamp_(stamp), reader_(std::move(reader)) {}

std::unique_ptr<BookReader> ProbedBook::take(const std::string& path) {
    // Moved out first, so a mismatch also destroys the reader and leaves this object empty.
    std::unique_ptr<BookReader> reader = std::move(reader_);
    const bool same = reader && path == path_ && StampOf(path) == std::optional<FileStamp>(stamp_);
    path_.clear();
    return same ? std::move(reader) : nullptr;
}

}  // namespace veskaro::automation
