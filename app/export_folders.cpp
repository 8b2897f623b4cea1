#include "app/export_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

namespace veskaro::app {

namespace {

// A folder of the export's making holds a workbook and the viewer's lock file;
// anything deeper than this was not made by either.
constexpr int kMaxDepth = 16;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// The folder's entries by name, "." and ".." left out; reading goes through a
// duplicate so `fd` stays open for the calls relative to it.
std::vector<std::string> entryNames(int fd) {
    std::vector<std::string> names;
    const int copy = ::dup(fd);
    if (copy < 0) return names;
    DirHandle dir(::fdopendir(copy));
    if (!dir) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

std::string failure(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Opens the folder `name` in `parent` without following a link of that name.
Fd openFolder(int parent, const std::string& name) {
    return Fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Empties the open folder `fd`; links are removed, never followed.
void emptyFolder(int fd, const std::string& path, int depth, ExportSweep& sweep) {
    for (const std::string& name : entryNames(fd)) {
        const std::string entryPath = path + "/" + name;
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth >= kMaxDepth) {
                sweep.failures.push_back(entryPath + ": folders too deep");
                continue;
            }
            const Fd inner = openFolder(fd, name);
            if (!inner.valid()) {
                sweep.failures.push_back(failure(entryPath, errno));
                continue;
            }
            emptyFolder(inner.get(), entryPath, depth + 1, sweep);
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) sweep.failures.push_back(failure(entryPath, errno));
        } else if (::unlinkat(fd, name.c_str(), 0) != 0) {
            sweep.failures.push_back(failure(entryPath, errno));
        }
    }
}

// The last change to the folder or to anything directly in it: the viewer's lock
// file and a workbook saved again count as use.
std::time_t lastChange(int fd, const struct stat& folder) {
    std::time_t newest = folder.st_mtime;
    for (const std::string& name : entryNames(fd)) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_mtime > newest) newest = st.st_mtime;
    }
    return newest;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::filesystem::path ExportBase() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : base;
}

bool IsExportFolderName(std::string_view name) {
    constexpr std::string_view kPrefix = "veskaro-";
    if (name.size() != kPrefix.size() + 6 || !name.starts_with(kPrefix)) return false;
    for (const char c : name.substr(kPrefix.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

ExportSweep RemoveStaleExportFolders(const std::filesystem::path& base, std::chrono::seconds age) {
    ExportSweep sweep;
    const Fd parent(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) {
        sweep.failures.push_back(failure(base.string(), errno));
        return sweep;
    }
    const std::time_t cutoff = std::time(nullptr) - static_cast<std::time_t>(age.count());
    for (const std::string& name : entryNames(parent.get())) {
        if (!IsExportFolderName(name)) continue;
        struct stat named {};
        if (::fstatat(parent.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(named.st_mode) || named.st_uid != ::geteuid()) continue;
        const Fd folder = openFolder(parent.get(), name);
        struct stat opened {};
        // The folder opened must be the one looked at, not one put in its place.
        if (!folder.valid() || ::fstat(folder.get(), &opened) != 0 || !sameFile(named, opened)) continue;
        if (lastChange(folder.get(), opened) >= cutoff) continue;
        const std::string path = (base / name).string();
        emptyFolder(folder.get(), path, 1, sweep);
        if (::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) != 0) sweep.failures.push_back(failure(path, errno));
        else ++sweep.removed;
    }
    return sweep;
}

}  // namespace veskaro::app
