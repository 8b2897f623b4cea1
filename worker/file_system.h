#pragma once
// The file-system facts the search asks for, with UTF-8 paths on every platform.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rules/result_text.h"

namespace veskaro::worker {

std::filesystem::path toFsPath(const std::string& utf8);
std::string fromFsPath(const std::filesystem::path& path);

bool isExistingFolder(const std::string& path);  // links followed
bool isExistingFile(const std::string& path);    // a regular file, links followed

// Why `path` names no workbook file to open: nothing there (or a name the system
// refuses), a folder, a FIFO, a device or a socket. nullopt for a regular file,
// links followed.
std::optional<std::string> notAFile(const std::string& path);

struct FolderEntry {
    std::string name;
    bool enter = false;  // a real folder to walk into: not a link, not hidden
};
// The entries of a folder sorted by name, so every run walks in the same order.
// A folder that cannot be read, or not to the end, gives what could be read and
// says why in `problem`.
std::vector<FolderEntry> listFolder(const std::string& folder, std::string* problem = nullptr);

struct FileFacts {
    std::uint64_t size = 0;
    std::optional<rules::CalendarTime> created;  // local time
};
// What tells one version of a file from another without reading it: when any of it
// differs, the file may hold other bytes. A file replaced by another of the same
// size and modification time (copied with its times kept) still has another
// change time, and mostly another inode.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the regular file at `path`, links followed; nullopt for anything
// else or nothing.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Size and creation time (birth time where the file system keeps one, else the
// last status change); nullopt when there is no such file.
std::optional<FileFacts> fileFacts(const std::string& path);

}  // namespace veskaro::worker
