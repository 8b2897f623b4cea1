#pragma once
// What tells one version of a file from the next without reading it: its size and
// its last write, to the nanosecond where the file system keeps that.
#include <cstdint>
#include <optional>
#include <string>

namespace veskaro::automation {

struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t writtenNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` (links followed); nullopt when there is none.
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace veskaro::automation
