/*
 * Holds at most one opened reader per thread between a keep and the next take, and hands it over
 * only if path, size and write time still agree.
 */
#include "automation/book/book_handoff.h"

#include <filesystem>
#include <optional>

namespace veskaro::automation {

namespace {

struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    bool operator==(const FileStamp&) const = default;
};

// Nothing when either the size or the time can't be read, so half a stamp is never compared.
std::optional<FileStamp> stampOf(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p(path);
    FileStamp stamp{std::filesystem::file_size(p, ec), {}};
    if (ec) return std::nullopt;
    stamp.written = std::filesystem::last_write_time(p, ec);
    if (ec) return std::nullopt;
    return stamp;
}

struct Kept {
    std::string path;
    FileStamp stamp;
    std::unique_ptr<BookReader> reader;
};

thread_local Kept kept;

}  // namespace

void KeepProbedBook(const std::string& path, std::unique_ptr<BookReader> reader) {
    const auto stamp = stampOf(path);
    // Replaces and destroys a reader kept earlier; without a stamp the new one is dropped too.
    kept = stamp ? Kept{path, *stamp, std::move(reader)} : Kept{};
}

std::unique_ptr<BookReader> TakeProbedBook(const std::string& path) {
    // The slot is emptied before the checks, so a refused reader is destroyed on return.
    Kept taken = std::move(kept);
    kept = Kept{};
    if (!taken.reader || taken.path != path) return nullptr;
    const auto stamp = stampOf(path);
    if (!stamp || !(*stamp == taken.stamp)) return nullptr;
    return std::move(taken.reader);
}

}  // namespace veskaro::automation
