#pragma once
// The indexer's side of the team index: a store for a walk of the share, run by the
// search's own engine, that skips the workbooks the server holds in the version on
// disk and writes every other one's texts there. Writes go in batches of one
// transaction each on a thread of their own; a database that went away is waited
// for and the batch written once it is back. Nothing of a batch is lost to a stop:
// the batch under way is finished first.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "rules/cell_pattern.h"
#include "team/pg_db.h"
#include "worker/book_store.h"

namespace veskaro::team {

// Journal priorities (sd-daemon's "<N>" prefixes).
enum class Priority { Error = 3, Warning = 4, Notice = 5, Info = 6, Debug = 7 };
using Log = std::function<void(Priority, const std::string&)>;

struct PassCounts {
    int unchanged = 0;
    int examined = 0;  // written anew
    int removed = 0;
    int notKept = 0;  // not written: a path the database cannot hold, or a failed write
};

// One workbook's rows: the sheets' names, cell runs and shape texts.
struct BookRows {
    std::string path;
    worker::FileIdentity identity;
    bool examine = false;
    struct Part {
        std::int32_t sheet = 0;
        char kind = 'c';
        std::string text;
    };
    std::vector<Part> parts;
    std::uint64_t bytes = 0;
};

// The rows a record gives, texts made as the desktops' keywords are made.
BookRows RowsOf(const std::string& path, const worker::FileIdentity& identity,
                const automation::stored::BookRecord& record, rules::CellFolder& cells);

// Text PostgreSQL takes: valid UTF-8 without NUL. What it cannot hold becomes a line
// break, which no keyword's piece spans.
std::string StorableText(std::string_view text);

class ShareIndexer final : public worker::BookStore {
public:
    // `stopping` is asked while the database is waited for.
    ShareIndexer(std::string database, Log log, std::function<bool()> stopping);
    ~ShareIndexer() override;

    // Connects and checks the schema; false (said) when the schema is not this
    // program's or the database cannot be reached before a stop.
    bool start();

    void begin(const worker::SearchRequest& request, bool tracing) override;
    worker::Recall recall(const std::string& path, const worker::FileIdentity& identity) override;
    bool remembers() const override { return true; }
    void remember(const std::string& path, const worker::FileIdentity& identity,
                  automation::stored::BookRecord record) override;
    // Kept with nothing but the mark that desktops read it themselves.
    void unkept(const std::string& path, const worker::FileIdentity& identity) override;
    void walked(const std::string& folder, std::vector<std::string> books) override;
    void gone(const std::string& path) override;
    void end(bool completed) override;

    PassCounts counts() const;

private:
    struct Job {
        enum class Kind { Put, Remove, Walked, Vacuum, CleanPending } kind = Kind::Put;
        BookRows rows;
        std::vector<std::string> paths;  // Remove
        std::string when;                // Walked: the pass's start
        bool refused = false;            // the database would not take it: counted as not kept
    };
    bool connect(PgConnection& db, const char* purpose);
    void queue(Job job);
    void serve();
    bool writeBatch(std::vector<Job>& batch);
    bool writeJob(Job& job, std::string& copy, PgError& error);
    void flush();

    std::string database_;
    Log log_;
    std::function<bool()> stopping_;
    PgConnection db_;  // the run's thread's
    std::string textVersion_;
    std::int64_t knownCount_ = 0;
    std::unordered_map<std::string, worker::FileIdentity> known_;
    std::vector<std::string> roots_;
    std::string passStart_;
    std::atomic<int> changed_{0};

    mutable std::mutex mutex_;
    std::condition_variable work_, room_, idle_;
    std::deque<Job> queue_;
    std::uint64_t queuedBytes_ = 0, submitted_ = 0, done_ = 0;
    bool closing_ = false;
    PassCounts counts_;
    PgConnection writerDb_;  // the writing thread's
    std::thread thread_;
};

}  // namespace veskaro::team
