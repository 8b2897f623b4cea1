#pragma once
// The team index as a desktop asks it. For the workbooks under a folder the server
// indexes, the server says which it knows and which sheets of them may hold a hit;
// a workbook it knows in the version on disk, with no such sheet, whose name gives
// no row and which this user may read, is passed over. Every other workbook is
// read here, by this user, through the store behind (the local index) or from its
// file: the server proposes, the search's own reading decides, and the file
// server's permissions hold as they do for a full read.
//
// When the server cannot be asked (down, refused, another layout, too slow) the
// search goes on with the store behind, and that is said once.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "team/pg_db.h"
#include "team/root_map.h"
#include "team/team_schema.h"
#include "worker/book_store.h"

namespace veskaro::team {

struct TeamSettings {
    std::string server;  // a libpq connection string or URL; no password is kept here
    RootMap roots;       // the server's folders mapped to this computer's
    int connectSeconds = 2;
    std::chrono::milliseconds queryTimeout{5000};
};

struct TeamStats {
    bool asked = false;  // the server answered this run
    int passedOver = 0;  // known to the server, no sheet proposed
    int proposed = 0;    // known, read here because a sheet (or its name) may hold a hit
    int notKnown = 0;    // under the server's folders, new or changed since its walk
    std::string where;   // host:port/database
    std::vector<RootFreshness> roots;
};

class TeamIndex final : public worker::BookStore {
public:
    using Notice = std::function<void(const std::string&)>;
    // `behind` answers what the server does not (may be null); it must outlive this.
    TeamIndex(TeamSettings settings, worker::BookStore* behind, Notice notice);
    ~TeamIndex() override;

    void begin(const worker::SearchRequest& request, bool tracing) override;
    worker::Recall recall(const std::string& path, const worker::FileIdentity& identity) override;
    bool remembers() const override { return behind_ && behind_->remembers(); }
    void remember(const std::string& path, const worker::FileIdentity& identity,
                  automation::stored::BookRecord record) override;
    void unkept(const std::string& path, const worker::FileIdentity& identity) override;
    void walked(const std::string& folder, std::vector<std::string> books) override;
    void gone(const std::string& path) override;
    void end(bool completed) override;

    TeamStats stats() const;
    // "the team index at HOST: last complete walk of ROOT at TIME", or why none.
    std::string freshness() const;

private:
    struct Known {
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0, changedNs = 0;
        bool read = false;  // examine or a sheet proposed
    };
    // Asks the server on a thread of its own; known_ and the connection are that
    // thread's until settle() took its answer on the run's thread.
    bool ask(const worker::SearchRequest& request, std::string& why);
    void settle();
    bool askFolder(const std::string& serverPrefix, const std::string& requestJson, std::string& why);
    void say(const std::string& line);

    TeamSettings settings_;
    worker::BookStore* behind_;
    Notice notice_;
    PgConnection db_;
    std::unordered_map<std::string, Known> known_;  // by this computer's path
    worker::SearchRequest request_;
    bool tracing_ = false;
    bool asking_ = false;
    std::future<std::pair<bool, std::string>> answer_;
    mutable std::mutex statsMutex_;
    TeamStats stats_;
};

// The request the server's search function takes, as JSON.
std::string SearchRequestJson(const worker::SearchRequest& request);

}  // namespace veskaro::team
