#pragma once
// The probe reads a workbook's structure to learn whether it can be read, and the
// search opens the same workbook right after. The probe's reader travels to that
// open as this value, so the structure is read once; it is used only while the file
// is the one that was probed.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "automation/book/book_reader.h"

namespace veskaro::automation {

class ProbedBook {
public:
    ProbedBook() = default;
    // Keeps nothing when the file cannot be looked at.
    ProbedBook(const std::string& path, std::unique_ptr<BookReader> reader);

    bool empty() const { return reader_ == nullptr; }
    const std::string& path() const { return path_; }

    // The reader, when `path` is the probed file and its size and last write are
    // still those seen by the probe; null otherwise. Nothing is kept afterwards.
    std::unique_ptr<BookReader> take(const std::string& path);

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(const std::string& path);

    std::string path_;
    Stamp stamp_;
    std::unique_ptr<BookReader> reader_;
};

}  // namespace veskaro::automation
