#pragma once
// Wakes the indexer early when something changes under its roots (inotify), so a
// saved workbook is indexed in seconds rather than at the next interval. Where the
// file system gives no events (network mounts) or the watches run out, the
// interval alone walks again.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace veskaro::indexd {

class ShareWatch {
public:
    using Log = std::function<void(const std::string&)>;
    explicit ShareWatch(Log log);
    ~ShareWatch();
    ShareWatch(const ShareWatch&) = delete;
    ShareWatch& operator=(const ShareWatch&) = delete;

    // Watches every folder under the roots (again after each pass: new folders).
    void watchTrees(const std::vector<std::string>& roots);
    // Waits up to `seconds` or until a change (then until things are quiet for a
    // moment), returning early on `stop`. True when a change ended the wait.
    bool wait(int seconds, const std::atomic<bool>& stop);

private:
    void watchTree(const std::string& folder);
    bool drain();

    Log log_;
    int fd_ = -1;
    bool full_ = false;  // said once: no more watches
};

}  // namespace veskaro::indexd
