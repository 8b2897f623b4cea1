#include "worker/file_system.h"

#include <algorithm>
#include <ctime>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace veskaro::worker {

namespace fs = std::filesystem;

fs::path toFsPath(const std::string& utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string fromFsPath(const fs::path& path) {
    const std::u8string u = path.u8string();
    return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

bool isExistingFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(toFsPath(path), ec);
}

bool isExistingFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(toFsPath(path), ec);
}

std::optional<std::string> notAFile(const std::string& path) {
    if (path.empty()) return "an empty name";
    std::error_code ec;
    const fs::file_status status = fs::status(toFsPath(path), ec);
    if (ec) return ec.message();
    switch (status.type()) {
        case fs::file_type::regular: return std::nullopt;
        case fs::file_type::not_found: return std::make_error_code(std::errc::no_such_file_or_directory).message();
        case fs::file_type::directory: return "not a workbook: a folder";
        case fs::file_type::fifo: return "not a workbook: a named pipe";
        case fs::file_type::socket: return "not a workbook: a socket";
        case fs::file_type::block:
        case fs::file_type::character: return "not a workbook: a device";
        default: return "not a workbook: not a regular file";
    }
}

std::vector<FolderEntry> listFolder(const std::string& folder, std::string* problem) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(toFsPath(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        FolderEntry e;
        e.name = fromFsPath(it->path().filename());
        std::error_code kindError;
        const bool link = it->is_symlink(kindError);
        const bool directory = !link && it->is_directory(kindError);
        e.enter = directory && !e.name.starts_with('.');
        entries.push_back(std::move(e));
    }
    if (ec && problem) *problem = ec.message();
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

namespace {

std::optional<rules::CalendarTime> localCalendar(std::time_t t) {
    std::tm tm{};
#ifdef _WIN32
    if (localtime_s(&tm, &t) != 0) return std::nullopt;
#else
    if (!localtime_r(&t, &tm)) return std::nullopt;
#endif
    return rules::CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
#ifdef _WIN32
    std::error_code ec;
    const fs::path p = toFsPath(path);
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    FileIdentity id;
    id.size = fs::file_size(p, ec);
    id.modifiedNs = fs::last_write_time(p, ec).time_since_epoch().count();
    if (ec) return std::nullopt;
    return id;
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    id.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return id;
#endif
}

std::optional<FileFacts> fileFacts(const std::string& path) {
#ifdef _WIN32
    std::error_code ec;
    const fs::path p = toFsPath(path);
    if (!fs::exists(p, ec)) return std::nullopt;
    FileFacts facts;
    facts.size = fs::is_regular_file(p, ec) ? fs::file_size(p, ec) : 0;
    struct _stat64 st;
    if (_wstat64(p.c_str(), &st) == 0) facts.created = localCalendar(static_cast<std::time_t>(st.st_ctime));
    return facts;
#else
    struct statx st {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_SIZE | STATX_CTIME, &st) != 0) return std::nullopt;
    FileFacts facts;
    facts.size = st.stx_size;
    const bool hasBirth = (st.stx_mask & STATX_BTIME) != 0 && st.stx_btime.tv_sec != 0;
    facts.created = localCalendar(static_cast<std::time_t>(hasBirth ? st.stx_btime.tv_sec : st.stx_ctime.tv_sec));
    return facts;
#endif
}

}  // namespace veskaro::worker
