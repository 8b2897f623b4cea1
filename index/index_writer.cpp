#include "index/index_writer.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "automation/stored/stored_format.h"
#include "index/index_file.h"
#include "index/packed_blob.h"
#include "index/search_text.h"

namespace veskaro::index {

namespace {

// What may wait to be written: examining runs ahead of the disk by this much, and
// then waits.
constexpr std::uint64_t kMaxQueued = 128ull << 20;
// One transaction: enough workbooks that committing costs little beside them, few
// enough that a kill loses little and another process waits little for the lock.
constexpr std::size_t kBatchBooks = 64;
constexpr std::uint64_t kBatchBytes = 32ull << 20;
// Evicting stops this far below the cap, so that the next search does not evict again.
constexpr double kEvictTo = 0.9;

std::uint64_t costOf(const BookEntry& e) {
    std::uint64_t n = e.outline.size() + e.detail.size() + e.path.size();
    for (const auto& c : e.chunks) n += c.size();
    for (const auto& t : e.searchTexts) n += t.second.size();
    return n;
}

}  // namespace

bool StoredSearchTexts(Database& db, std::int64_t id, std::string_view outlineBytes, std::string_view detailBytes,
                       std::vector<std::pair<std::uint32_t, std::string>>& texts) {
    using namespace automation::stored;
    const auto outline = DecodeOutline(outlineBytes);
    if (!outline) return false;
    const auto unpacked = Unpack(detailBytes);
    if (!unpacked) return false;
    const auto detail = DecodeDetail(*unpacked);
    if (!detail) return false;
    const rules::CaseFolder& folder = rules::DefaultFolder();
    rules::CellFolder cells(folder);
    DbError error;
    Statement read = db.prepare("SELECT data FROM chunk WHERE id = ?", error);
    if (error) return false;
    for (std::uint32_t k = 0; k < outline->chunkCount; ++k) {
        read.reset();
        read.bind(1, PartRow(id, k));
        if (read.step() != SQLITE_ROW) return false;
        auto text = ChunkSearchText(read.blob(0), cells, folder);
        if (!text) return false;
        texts.emplace_back(k, std::move(*text));
    }
    for (std::size_t s = 0; s < outline->sheets.size(); ++s) {
        std::string text = ShapeSearchText(*detail, s, folder);
        if (!text.empty()) texts.emplace_back(outline->chunkCount + static_cast<std::uint32_t>(s), std::move(text));
    }
    return true;
}

namespace {

// The rows a user waits for come first: writing the index takes what the examining
// threads leave of the processors. On Linux a thread has a nice value of its own.
void YieldToSearch() {
#ifdef __linux__
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

}  // namespace

IndexWriter::IndexWriter(std::string path, std::string textVersion, std::uint64_t maxBytes, Notice notice)
    : path_(std::move(path)), textVersion_(std::move(textVersion)), maxBytes_(maxBytes), notice_(std::move(notice)) {
    thread_ = std::thread([this] { serve(); });
}

IndexWriter::~IndexWriter() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_.notify_all();
    thread_.join();
}

bool IndexWriter::put(BookEntry entry) {
    const std::uint64_t cost = costOf(entry);
    std::unique_lock lock(mutex_);
    if (stopped_) return false;
    if (queuedBytes_ > 0 && queuedBytes_ + cost > kMaxQueued) {
        ++counts_.dropped;
        return false;
    }
    Job job;
    job.entry = std::move(entry);
    queue_.push_back(std::move(job));
    queuedBytes_ += cost;
    ++submitted_;
    lock.unlock();
    work_.notify_one();
    return true;
}

void IndexWriter::remove(std::string path) {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    Job job;
    job.kind = Job::Kind::Remove;
    job.entry.path = std::move(path);
    queue_.push_back(std::move(job));
    ++submitted_;
    work_.notify_one();
}

void IndexWriter::touch(std::vector<std::int64_t> books, std::int64_t when) {
    if (books.empty()) return;
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    Job job;
    job.kind = Job::Kind::Touch;
    job.books = std::move(books);
    job.when = when;
    queue_.push_back(std::move(job));
    ++submitted_;
    work_.notify_one();
}

void IndexWriter::flush() {
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    // The size is kept within bounds once everything before is written.
    Job evictJob;
    evictJob.kind = Job::Kind::Evict;
    queue_.push_back(std::move(evictJob));
    const std::uint64_t mark = ++submitted_;
    work_.notify_one();
    idle_.wait(lock, [&] { return stopped_ || done_ >= mark; });
}

WriterCounts IndexWriter::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

bool IndexWriter::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

void IndexWriter::fail(const DbError& error, const char* what) {
    std::string line = std::string("the index is not updated any more in this run: ") + what + " (" + error.message + ")";
    if (error.damaged()) {
        line += "; the next search sets it aside and makes it anew";
        // The next opening sets it aside.
        const std::string mark = path_ + ".damaged";
        if (std::FILE* f = std::fopen(mark.c_str(), "w")) std::fclose(f);
    }
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        queue_.clear();
        queuedBytes_ = 0;
    }
    room_.notify_all();
    idle_.notify_all();
    if (notice_) notice_(line);
}

void IndexWriter::serve() {
    YieldToSearch();
    if (DbError e = OpenIndexConnection(db_, path_)) {
        fail(e, "it cannot be opened for writing");
    } else {
        // The trigram index's pages are rewritten batch after batch: kept in memory,
        // they are read from the file once.
        db_.exec("PRAGMA cache_size = -65536");
    }
    for (;;) {
        std::vector<Job> batch;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) break;
            std::uint64_t bytes = 0;
            while (!queue_.empty() && batch.size() < kBatchBooks && bytes < kBatchBytes) {
                bytes += costOf(queue_.front().entry);
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
            queuedBytes_ -= std::min(queuedBytes_, bytes);
        }
        room_.notify_all();
        if (!stopped()) writeBatch(batch);
        {
            std::lock_guard lock(mutex_);
            done_ += batch.size();
        }
        idle_.notify_all();
    }
    db_.close();
}

bool IndexWriter::writeBatch(std::vector<Job>& batch) {
    bool evictAfter = false;
    DbError e = db_.exec("BEGIN IMMEDIATE");
    if (e) {
        fail(e, e.busy() ? "another program held it too long" : "a batch could not be begun");
        return false;
    }
    int written = 0, removed = 0;
    for (Job& job : batch) {
        bool ok = true;
        if (job.kind == Job::Kind::Put) {
            ok = putBook(job.entry);
            written += ok;
        } else if (job.kind == Job::Kind::Remove) {
            Statement find = db_.prepare("SELECT id, outline, detail FROM book WHERE path = ?", e);
            if (e) break;
            find.bind(1, std::string_view(job.entry.path));
            const int rc = find.step();
            if (rc == SQLITE_ROW) {
                ok = removeBook(find.integer(0), find.blob(1), find.blob(2));
                removed += ok;
            } else if (rc != SQLITE_DONE) {
                ok = false;
            }
        } else if (job.kind == Job::Kind::Evict) {
            evictAfter = true;
        } else {
            Statement update = db_.prepare("UPDATE book SET used = ? WHERE id = ?", e);
            if (e) break;
            for (const std::int64_t id : job.books)
                if (update.bind(1, job.when).bind(2, id).run() != SQLITE_OK) ok = false;
        }
        if (!ok) {
            e = db_.lastError();
            break;
        }
    }
    if (!e) e = db_.exec("COMMIT");
    if (e) {
        db_.exec("ROLLBACK");
        fail(e, "a batch could not be written");
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        counts_.written += written;
        counts_.removed += removed;
    }
    if (evictAfter) evict();
    return true;
}

bool IndexWriter::removeBook(std::int64_t id, std::string_view outline, std::string_view detail) {
    std::vector<std::pair<std::uint32_t, std::string>> texts;
    // Parts whose texts cannot be made again stay in the trigram index: they can
    // only propose this workbook's number again, and what is proposed is checked.
    if (StoredSearchTexts(db_, id, outline, detail, texts)) {
        DbError e;
        Statement del = db_.prepare("INSERT INTO search_text(search_text, rowid, t) VALUES('delete', ?, ?)", e);
        if (e) return false;
        for (const auto& [part, text] : texts)
            if (del.bind(1, PartRow(id, part)).bind(2, std::string_view(text)).run() != SQLITE_OK) return false;
    }
    DbError e;
    Statement chunks = db_.prepare("DELETE FROM chunk WHERE id BETWEEN ? AND ?", e);
    if (e) return false;
    if (chunks.bind(1, PartRow(id, 0)).bind(2, PartRow(id, kMaxParts)).run() != SQLITE_OK) return false;
    Statement book = db_.prepare("DELETE FROM book WHERE id = ?", e);
    if (e) return false;
    return book.bind(1, id).run() == SQLITE_OK;
}

bool IndexWriter::putBook(BookEntry& entry) {
    DbError e;
    Statement find = db_.prepare("SELECT id, outline, detail FROM book WHERE path = ?", e);
    if (e) return false;
    find.bind(1, std::string_view(entry.path));
    const int rc = find.step();
    if (rc == SQLITE_ROW && !removeBook(find.integer(0), find.blob(1), find.blob(2))) return false;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
    find.reset();
    Statement insert = db_.prepare(
        "INSERT INTO book(path, device, inode, size, modified, changed, code_page, used, outline, detail, bytes) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, strftime('%s','now'), ?, ?, ?)",
        e);
    if (e) return false;
    const worker::FileIdentity& id = entry.identity;
    insert.bind(1, std::string_view(entry.path))
        .bind(2, static_cast<std::int64_t>(id.device))
        .bind(3, static_cast<std::int64_t>(id.inode))
        .bind(4, static_cast<std::int64_t>(id.size))
        .bind(5, id.modifiedNs)
        .bind(6, id.changedNs)
        .bind(7, static_cast<std::int64_t>(entry.codePage))
        .bindBlob(8, entry.outline)
        .bindBlob(9, entry.detail)
        .bind(10, static_cast<std::int64_t>(entry.bytes));
    if (insert.run() != SQLITE_OK) return false;
    const std::int64_t book = sqlite3_last_insert_rowid(db_.raw());
    Statement chunk = db_.prepare("INSERT INTO chunk(id, data) VALUES (?, ?)", e);
    if (e) return false;
    for (std::size_t k = 0; k < entry.chunks.size(); ++k)
        if (chunk.bind(1, PartRow(book, static_cast<std::uint32_t>(k))).bindBlob(2, entry.chunks[k]).run() != SQLITE_OK)
            return false;
    Statement text = db_.prepare("INSERT INTO search_text(rowid, t) VALUES (?, ?)", e);
    if (e) return false;
    // A chunk's search text is made here from its packed bytes, not by the thread
    // that examined the workbook: the rows of a first search come before the index.
    const rules::CaseFolder& folder = rules::DefaultFolder();
    for (std::size_t k = 0; k < entry.chunks.size(); ++k) {
        const auto t = ChunkSearchText(entry.chunks[k], cellFolder_, folder);
        if (!t) return false;
        if (text.bind(1, PartRow(book, static_cast<std::uint32_t>(k))).bind(2, std::string_view(*t)).run() != SQLITE_OK)
            return false;
    }
    for (const auto& [part, t] : entry.searchTexts)
        if (text.bind(1, PartRow(book, part)).bind(2, std::string_view(t)).run() != SQLITE_OK) return false;
    return true;
}

void IndexWriter::evict() {
    if (maxBytes_ == 0) return;
    auto used = [this]() -> std::uint64_t {
        DbError e;
        Statement s = db_.prepare(
            "SELECT (SELECT page_count FROM pragma_page_count()) - (SELECT freelist_count FROM pragma_freelist_count()),"
            " (SELECT page_size FROM pragma_page_size())",
            e);
        if (e || s.step() != SQLITE_ROW) return 0;
        return static_cast<std::uint64_t>(s.integer(0)) * static_cast<std::uint64_t>(s.integer(1));
    };
    int evicted = 0;
    while (used() > maxBytes_ * kEvictTo) {
        DbError e = db_.exec("BEGIN IMMEDIATE");
        if (e) return;
        Statement oldest = db_.prepare("SELECT id, outline, detail FROM book ORDER BY used, id LIMIT 16", e);
        int n = 0;
        bool ok = !e;
        while (ok && oldest.step() == SQLITE_ROW) {
            ok = removeBook(oldest.integer(0), oldest.blob(1), oldest.blob(2));
            ++n;
        }
        oldest = Statement();
        if (!ok || db_.exec("COMMIT")) {
            db_.exec("ROLLBACK");
            return;
        }
        evicted += n;
        if (n == 0) break;
        db_.exec("PRAGMA incremental_vacuum");
    }
    db_.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    std::lock_guard lock(mutex_);
    counts_.evicted += evicted;
}

}  // namespace veskaro::index
