#include "indexd/share_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "worker/file_system.h"

namespace veskaro::indexd {

namespace {

constexpr std::uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_DELETE_SELF;
// After a change, the pass waits until this long has gone by without one: a copy of
// many workbooks is one pass, not many.
constexpr int kQuietMs = 2000;
// ...but not longer than this after the first change.
constexpr int kMostWaitMs = 30000;
// Folders deeper than this are not watched (their changes wait for the interval).
constexpr int kMaxDepth = 64;

}  // namespace

ShareWatch::ShareWatch(Log log) : log_(std::move(log)) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) log_(std::string("no change events (") + std::strerror(errno) + "): walking on the interval only");
}

ShareWatch::~ShareWatch() {
    if (fd_ >= 0) close(fd_);
}

void ShareWatch::watchTrees(const std::vector<std::string>& roots) {
    for (const std::string& root : roots) watchTree(root);
}

void ShareWatch::watchTree(const std::string& root) {
    if (fd_ < 0 || full_) return;
    std::vector<std::pair<std::string, int>> todo{{root, 0}};
    while (!todo.empty() && !full_) {
        auto [folder, depth] = std::move(todo.back());
        todo.pop_back();
        if (inotify_add_watch(fd_, folder.c_str(), kMask | IN_ONLYDIR) < 0) {
            if (errno == ENOSPC) {
                full_ = true;
                log_("the system's inotify watches ran out at " + folder +
                     " (fs.inotify.max_user_watches): changes below are found on the interval");
            }
            continue;
        }
        if (depth >= kMaxDepth) continue;
        for (const worker::FolderEntry& e : worker::listFolder(folder + "/"))
            if (e.enter) todo.emplace_back(folder + "/" + e.name, depth + 1);
    }
}

bool ShareWatch::drain() {
    alignas(inotify_event) char buffer[16384];
    bool any = false;
    while (true) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) return any;
        any = true;
    }
}

bool ShareWatch::wait(int seconds, const std::atomic<bool>& stop) {
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::seconds(seconds);
    std::optional<clock::time_point> first, last;
    while (!stop) {
        const auto now = clock::now();
        if (last && (now - *last >= std::chrono::milliseconds(kQuietMs) ||
                     now - *first >= std::chrono::milliseconds(kMostWaitMs)))
            return true;
        if (!last && now >= until) return false;
        // Short naps, so a stop is seen at once.
        int nap = 200;
        if (fd_ >= 0) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, nap) > 0 && drain()) {
                last = clock::now();
                if (!first) first = last;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(nap));
        }
    }
    return false;
}

}  // namespace veskaro::indexd
