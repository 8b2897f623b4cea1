#pragma once
// Puts workbooks into the index on a thread of its own, in batches of one
// transaction each, so a search never waits for the disk: a crash or a kill loses
// at most the batch being written. One writer at a time across processes is
// SQLite's own lock; a batch waits for another process's.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "index/sqlite_db.h"
#include "rules/cell_pattern.h"
#include "rules/containment.h"
#include "worker/file_system.h"

namespace veskaro::index {

// Rows of a workbook's parts in the search text: the workbook's number, then the part.
inline constexpr int kPartBits = 20;
inline constexpr std::uint32_t kMaxParts = (1u << kPartBits) - 1;
inline std::int64_t PartRow(std::int64_t book, std::uint32_t part) { return (book << kPartBits) | part; }

// One workbook, packed and ready to be written.
struct BookEntry {
    std::string path;
    worker::FileIdentity identity;
    // The legacy code page the workbook was read in: read in another, its text differs.
    std::uint16_t codePage = 0;
    std::string outline;              // encoded
    std::string detail;               // packed
    std::vector<std::string> chunks;  // packed, by part
    // The sheets' shape texts, by part; the chunks' are made from the chunks.
    std::vector<std::pair<std::uint32_t, std::string>> searchTexts;
    std::uint64_t bytes = 0;
};

struct WriterCounts {
    int written = 0;
    int dropped = 0;  // not queued: the queue was full
    int removed = 0;
    int evicted = 0;
};

class IndexWriter {
public:
    using Notice = std::function<void(const std::string&)>;
    // `maxBytes`: the index is kept below this by evicting the workbooks used least
    // recently; 0 keeps it unbounded.
    IndexWriter(std::string path, std::string textVersion, std::uint64_t maxBytes, Notice notice);
    ~IndexWriter();
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    // False, and nothing queued, while the queue holds kMaxQueued bytes: examining
    // faster than the disk takes it must neither fill memory nor wait for the disk.
    // The workbook is then read from its file again next time, and kept then.
    bool put(BookEntry entry);
    void remove(std::string path);
    void touch(std::vector<std::int64_t> books, std::int64_t when);
    // Writes everything queued so far, keeps the size within bounds, and returns
    // once that is on disk (or given up).
    void flush();
    WriterCounts counts() const;
    // Set once writing failed: nothing more is written in this process.
    bool stopped() const;

private:
    struct Job {
        enum class Kind { Put, Remove, Touch, Evict } kind = Kind::Put;
        BookEntry entry;
        std::vector<std::int64_t> books;
        std::int64_t when = 0;
    };
    void serve();
    bool writeBatch(std::vector<Job>& batch);
    bool removeBook(std::int64_t id, std::string_view outline, std::string_view detail);
    bool putBook(BookEntry& entry);
    void evict();
    void fail(const DbError& error, const char* what);

    std::string path_, textVersion_;
    std::uint64_t maxBytes_;
    Notice notice_;
    Database db_;

    mutable std::mutex mutex_;
    std::condition_variable work_, room_, idle_;
    std::deque<Job> queue_;
    std::uint64_t queuedBytes_ = 0;
    std::uint64_t submitted_ = 0, done_ = 0;
    bool closing_ = false, stopped_ = false;
    WriterCounts counts_;
    rules::CellFolder cellFolder_{rules::DefaultFolder()};  // the writing thread's
    std::thread thread_;
};

// The search texts a stored workbook's parts were indexed with, made again from
// its stored values: what the contentless index needs to take them out again.
// False when the stored values cannot be read.
bool StoredSearchTexts(Database& db, std::int64_t id, std::string_view outline, std::string_view detail,
                       std::vector<std::pair<std::uint32_t, std::string>>& texts);

}  // namespace veskaro::index
