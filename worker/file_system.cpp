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

std::vector<FolderEntry> listFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(toFsPath(folder), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        FolderEntry e;
        e.name = fromFsPath(it->path().filename());
        std::error_code kindError;
        const bool link = it->is_symlink(kindError);
        const bool directory = !link && it->is_directory(kindError);
        e.enter = directory && !e.name.starts_with('.');
        entries.push_back(std::move(e));
    }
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
