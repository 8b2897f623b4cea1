/*
 * Takes a file's size and last write time from its metadata, through std::filesystem on Windows
 * and stat elsewhere. Either failure gives nullopt instead of a partial stamp.
 */
#include "automation/open/file_stamp.h"

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace veskaro::automation {

std::optional<FileStamp> StampOf(const std::string& path) {
#ifdef _WIN32
    std::error_code ec;
    // The char8_t string makes the path be read as UTF-8; a plain char string would be taken in
    // the system's narrow encoding.
    const std::filesystem::path p(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(p, ec);
    if (ec) return std::nullopt;
    const auto written = std::filesystem::last_write_time(p, ec);
    if (ec) return std::nullopt;
    // The clock's epoch is the library's own, so the number serves for comparing stamps, not as a
    // calendar time.
    stamp.writtenNs = std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
    return stamp;
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // Widened before multiplying, since nanoseconds overflow 32 bits: 5 s and 7 ns give
    // 5,000,000,007.
    return FileStamp{static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
#endif
}

}  // namespace veskaro::automation
