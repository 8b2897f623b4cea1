#include "automation/open/probed_book.h"

namespace veskaro::automation {

namespace {

std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace

std::optional<ProbedBook::Stamp> ProbedBook::stampOf(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = fsPath(path);
    Stamp stamp{std::filesystem::file_size(p, ec), {}};
    if (ec) return std::nullopt;
    stamp.written = std::filesystem::last_write_time(p, ec);
    if (ec) return std::nullopt;
    return stamp;
}

ProbedBook::ProbedBook(const std::string& path, std::unique_ptr<BookReader> reader) {
    const auto stamp = stampOf(path);
    if (!stamp || !reader) return;
    path_ = path;
    stamp_ = *stamp;
    reader_ = std::move(reader);
}

std::unique_ptr<BookReader> ProbedBook::take(const std::string& path) {
    std::unique_ptr<BookReader> reader = std::move(reader_);
    const bool same = reader && path == path_ && stampOf(path) == std::optional<Stamp>(stamp_);
    path_.clear();
    return same ? std::move(reader) : nullptr;
}

}  // namespace veskaro::automation
