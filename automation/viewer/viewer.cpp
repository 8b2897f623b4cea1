#include "automation/viewer/viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "automation/book/cell_address.h"

namespace veskaro::automation::viewer {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string searchPath() {
    if (const char* path = std::getenv("PATH")) return path;
    // What the shell and execvp fall back on without PATH.
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return "/bin:/usr/bin";
    std::string path(size, '\0');
    ::confstr(_CS_PATH, path.data(), size);
    path.resize(size - 1);
    return path;
}

// Empty PATH entries (the current folder, by old convention) are passed over: a
// viewer is never taken from wherever the program happened to be started.
std::optional<std::string> findOnPath(const std::string& name) {
    const std::string path = searchPath();
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find(':', at), path.size());
        if (end > at) {
            std::string candidate = path.substr(at, end - at);
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            if (isExecutableFile(candidate)) return candidate;
        }
        at = end + 1;
    }
    return std::nullopt;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isUnreserved(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// What RFC 3986 lets a fragment hold as it is besides unreserved characters: the
// sub-delimiters, ':', '@', '/' and '?'. Sheet references use several of them.
bool keepsInFragment(char c) {
    return isUnreserved(c) || std::string_view("!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
}

template <class Keep>
void appendEncoded(std::string& out, std::string_view text, Keep keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        if (keep(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
}

// A name such as "AB12" would be read as a cell, not as a sheet.
bool looksLikeCell(std::string_view name) {
    std::size_t letters = 0;
    while (letters < name.size() && isAsciiLetter(name[letters])) ++letters;
    if (letters == 0 || letters > 3 || letters == name.size()) return false;
    for (std::size_t i = letters; i < name.size(); ++i)
        if (!isAsciiDigit(name[i])) return false;
    return true;
}

bool isPlainSheetName(std::string_view name) {
    if (name.empty() || isAsciiDigit(name.front())) return false;
    for (const char c : name)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') return false;
    return !looksLikeCell(name);
}

// Only async-signal-safe calls between fork and exec: the caller may have threads.

// A second fork inside the first child must not run the fork handlers that
// libraries registered: they may wait for locks that a thread of the parent held.
pid_t forkUnlocked() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return ::_Fork();
#else
    return ::fork();
#endif
}

void reportFailure(int fd, int error) {
    const char* bytes = reinterpret_cast<const char*>(&error);
    std::size_t left = sizeof error;
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
}

[[noreturn]] void execViewer(const char* path, char* const argv[], int reportFd) {
    // The viewer starts with the signal state of a fresh program, not with what
    // this process blocked or ignored.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) std::signal(s, SIG_DFL);
    // It must not read this process's input.
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull > 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::close(devNull);
    }
    ::execv(path, argv);
    reportFailure(reportFd, errno);
    ::_exit(127);
}

}  // namespace

std::optional<ViewerChoice> ChooseViewer(const std::string& setting) {
    using Kind = ViewerChoice::Kind;
    if (const char* configured = std::getenv("VESKARO_VIEWER"); configured && *configured)
        return ViewerChoice{configured, Kind::Configured};
    if (!setting.empty()) return ViewerChoice{setting, Kind::Configured};
    if (auto office = findOnPath("soffice")) return ViewerChoice{std::move(*office), Kind::Office};
    if (auto opener = findOnPath("xdg-open")) return ViewerChoice{std::move(*opener), Kind::SystemOpener};
    return std::nullopt;
}

bool StartViewer(const ViewerChoice& viewer, const std::string& argument) {
    if (viewer.program.empty()) return false;
    std::string path = viewer.program;
    if (path.find('/') == std::string::npos) {
        auto found = findOnPath(path);
        if (!found) return false;
        path = std::move(*found);
    }
    std::string name = viewer.program, arg = argument;
    char* const argv[] = {name.data(), arg.data(), nullptr};

    // The exec closes the pipe's writing end; anything read from it is the errno of
    // a start that failed.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // The child only makes the viewer and ends, so the viewer is nobody's child
        // to wait for; its own session keeps it apart from this one's terminal and
        // signals.
        ::close(report[0]);
        ::setsid();
        const pid_t viewerPid = forkUnlocked();
        if (viewerPid < 0) {
            reportFailure(report[1], errno);
            ::_exit(1);
        }
        if (viewerPid > 0) ::_exit(0);
        execViewer(path.c_str(), argv, report[1]);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    std::size_t got = 0;
    char* into = reinterpret_cast<char*>(&error);
    for (;;) {
        const ssize_t n = ::read(report[0], into + got, sizeof error - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        if (got == sizeof error) break;
    }
    ::close(report[0]);
    return got == 0;
}

std::string FileUrl(const std::string& absolutePath, const std::string& jumpMark) {
    std::string url = "file://";
    appendEncoded(url, absolutePath, [](char c) { return isUnreserved(c) || c == '/'; });
    if (!jumpMark.empty()) {
        url += '#';
        appendEncoded(url, jumpMark, keepsInFragment);
    }
    return url;
}

std::string CellJumpMark(const std::string& sheet, std::uint32_t row, std::uint32_t column) {
    std::string mark;
    if (isPlainSheetName(sheet)) {
        mark = sheet;
    } else {
        mark += '\'';
        for (const char c : sheet) {
            if (c == '\'') mark += '\'';
            mark += c;
        }
        mark += '\'';
    }
    mark += '.';
    mark += ColumnLetters(column);
    mark += std::to_string(row);
    return mark;
}

}  // namespace veskaro::automation::viewer
