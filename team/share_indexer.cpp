/*
 * Keeps a PostgreSQL index of workbook texts in step with the folders being walked. start checks
 * the schema and text version and launches the writer thread; then each pass runs begin, the
 * per-workbook calls, and end. begin loads what the index holds into known_, recall compares
 * against it, and the other calls turn differences into jobs. queue hands the jobs to serve, which
 * groups them into transactions through writeBatch. The walk reads through db_ and the writer
 * thread writes through writerDb_; mutex_ guards the queue, its totals and the counts.
 */
#include "team/share_indexer.h"

#include <algorithm>
#include <unordered_set>

#include "index/local_index.h"
#include "index/search_text.h"
#include "team/team_schema.h"

namespace veskaro::team {

namespace {

// A batch is one transaction: this many workbooks or bytes of text, so a kill
// loses little and a transaction stays small.
constexpr std::size_t kBatchBooks = 200;
// 16 MiB. serve tests this before it adds a job, so the last job of a batch may carry it past the
// limit.
constexpr std::uint64_t kBatchBytes = 16ull << 20;
// Examining faster than the database takes it waits here rather than fill memory.
constexpr std::uint64_t kMaxQueued = 128ull << 20;
// Removals are sent this many paths a statement.
constexpr std::size_t kRemoveChunk = 1000;
// After this share of the workbooks changed, the planner's statistics are made
// anew: with stale ones it scans the whole table rather than use the trigram index.
constexpr double kVacuumShare = 0.01;
// Both bounds must be met: of 60,000 workbooks 600 have to change, but of 5,000 it takes 200
// rather than 50.
constexpr int kVacuumAtLeast = 200;
// Ten minutes, given to each database call separately and not to a whole batch.
constexpr std::chrono::milliseconds kWriteTimeout{10 * 60 * 1000};
// Waits between attempts to reach the database: a restart takes seconds, an outage
// may take hours.
constexpr int kRetrySeconds[] = {1, 2, 5, 10, 30};

// Checks for text PostgreSQL will store: well-formed UTF-8 without a zero byte, which its text
// type cannot hold. `bad` is set only on failure, to the offset where the refused sequence starts.
bool validUtf8(std::string_view s, std::size_t& bad) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's upper bits give the length; 0 stands for a byte that cannot start a
        // character, such as a stray continuation byte.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size() && c != 0 && !(c == 0xC0 || c == 0xC1 || c > 0xF4);
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok && n == 3) {
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogates
        }
        if (ok && n == 4) {
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            // F0 followed by less than 90 is overlong, and F4 followed by 90 or more lies past
            // U+10FFFF.
            ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        if (!ok) {
            bad = i;
            return false;
        }
        i += n;
    }
    return true;
}

// The database's integers are signed, so the upper half of the range is stored as negative
// numbers: 2^64 - 1 becomes -1. begin casts back, which restores the same bits.
std::int64_t asBig(std::uint64_t v) { return static_cast<std::int64_t>(v); }

worker::Recall nothing() {
    worker::Recall r;
    r.kind = worker::Recall::Kind::NothingToFind;
    return r;
}

}  // namespace

// Puts a newline in place of each byte that cannot be stored and keeps the rest, so "a", FF, "b"
// becomes "a", newline, "b". One byte replaces one byte, so the length stays the same.
std::string StorableText(std::string_view text) {
    std::size_t bad = 0;
    if (validUtf8(text, bad)) return std::string(text);
    std::string out(text.substr(0, bad));
    out += '\n';
    std::string_view rest = text.substr(bad + 1);
    while (!validUtf8(rest, bad)) {
        out += rest.substr(0, bad);
        out += '\n';
        rest = rest.substr(bad + 1);
    }
    out += rest;
    return out;
}

BookRows RowsOf(const std::string& path, const worker::FileIdentity& identity,
                const automation::stored::BookRecord& record, rules::CellFolder& cells) {
    const rules::CaseFolder& folder = rules::DefaultFolder();
    const auto& outline = record.outline;
    BookRows rows;
    rows.path = path;
    rows.identity = identity;
    // Marks workbooks whose outline does not open or is not plain. Whatever text was found is
    // still added below.
    rows.examine = !outline.opens() || !outline.plain;
    auto add = [&](std::size_t sheet, char kind, std::string text) {
        // These bytes drive the batch size and the queue's limit. StorableText keeps the length,
        // so the count also holds for the stored text.
        rows.bytes += text.size();
        rows.parts.push_back({static_cast<std::int32_t>(sheet), kind, StorableText(text)});
    };
    // Folded once for each chunk before the sheets are visited: sheets that name the same source
    // reuse the text.
    std::vector<std::string> chunkTexts(record.chunks.size());
    for (std::size_t k = 0; k < record.chunks.size(); ++k)
        chunkTexts[k] = index::ChunkSearchText(record.chunks[k], cells, folder);
    for (std::size_t s = 0; s < outline.sheets.size(); ++s) {
        add(s, 'n', folder.lower(outline.sheets[s].name));
        if (s < outline.cellSource.size() && outline.cellSource[s] < outline.sources.size()) {
            const auto& scan = outline.sources[outline.cellSource[s]];
            // The range is clipped to the chunks that exist, so a source that claims more adds
            // only those present.
            for (std::uint32_t k = scan.firstChunk; k < scan.firstChunk + scan.chunks && k < chunkTexts.size(); ++k)
                add(s, 'c', chunkTexts[k]);
        }
        std::string shapes = index::ShapeSearchText(record.detail, s, folder);
        if (!shapes.empty()) add(s, 's', std::move(shapes));
    }
    return rows;
}

ShareIndexer::ShareIndexer(std::string database, Log log, std::function<bool()> stopping)
    : database_(std::move(database)), log_(std::move(log)), stopping_(std::move(stopping)) {}

ShareIndexer::~ShareIndexer() {
    {
        // Set under the mutex, so that serve cannot test the flag, miss the notification and then
        // sleep on. serve leaves only once the queue is empty, so the join below also waits for
        // the jobs still queued.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Tries until it succeeds; false means that stopping_ asked for an end. Assigning the new
// connection to db closes the one it held.
bool ShareIndexer::connect(PgConnection& db, const char* purpose) {
    std::size_t attempt = 0;
    std::string last;
    while (true) {
        PgError error;
        db = PgConnection::Connect(database_, 10, "veskaro-indexd", error);
        if (!error) {
            if (attempt > 0) log_(Priority::Notice, std::string("the database is reachable again (") + purpose + ")");
            return true;
        }
        // Said when it changes, not every attempt.
        if (error.message != last)
            log_(Priority::Warning, std::string("cannot reach the database (") + purpose + "): " + error.message +
                                        "; trying again");
        last = error.message;
        // The waits grow through 1, 2, 5 and 10 seconds, then stay at 30.
        const int wait = kRetrySeconds[std::min(attempt, std::size(kRetrySeconds) - 1)];
        ++attempt;
        // Slept in tenths of a second, so a stop is noticed soon even during the 30-second wait.
        for (int i = 0; i < wait * 10; ++i) {
            if (stopping_()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

bool ShareIndexer::start() {
    if (!connect(db_, "start")) return false;
    PgError error;
    const std::optional<ServerStatus> status = ReadStatus(db_, kWriteTimeout, error);
    if (!status) {
        log_(Priority::Error, error.message);
        return false;
    }
    if (std::string m = SchemaMismatch(status->schemaVersion); !m.empty()) {
        log_(Priority::Error, m);
        return false;
    }
    textVersion_ = index::TextVersion();
    if (status->textVersion != textVersion_) {
        // The desktops compare their keywords with texts made as they make them: texts
        // made by another ICU are made anew.
        db_.exec("BEGIN", kWriteTimeout, error);
        // Emptying the index and writing the new version share one transaction; otherwise an
        // interruption between them could leave old texts labelled with the new version.
        if (!error) db_.exec("DELETE FROM veskaro.book", kWriteTimeout, error);
        if (!error)
            db_.exec("INSERT INTO veskaro.meta VALUES ('text_version', $1) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     {textVersion_}, kWriteTimeout, error);
        if (!error) db_.exec("COMMIT", kWriteTimeout, error);
        if (error) {
            log_(Priority::Error, "cannot set the text version: " + error.message);
            return false;
        }
        if (!status->textVersion.empty())
            log_(Priority::Notice, "the texts were made with " + status->textVersion + "; every workbook is indexed anew");
    }
    // The writer's own connection has to be open before the thread that uses it starts. A libpq
    // connection must not be used by two threads at once.
    if (!connect(writerDb_, "writing")) return false;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void ShareIndexer::begin(const worker::SearchRequest& request, bool /*tracing*/) {
    roots_.clear();
    for (const std::string& root : request.memoList) {
        if (worker::isExistingFolder(root)) roots_.push_back(root);
        else log_(Priority::Warning, root + " is not a folder now: it is not walked");
    }
    known_.clear();
    changed_ = 0;
    {
        std::lock_guard lock(mutex_);
        counts_ = PassCounts{};
    }
    while (!stopping_()) {
        PgError error;
        if (!db_.healthy() && !connect(db_, "walk")) return;
        // The time is the database's own, taken before the walk. end passes it on to be stored
        // once the pass is complete.
        PgResult now = db_.exec("SELECT now()::text", kWriteTimeout, error);
        if (!error) passStart_ = std::string(now.text(0, 0));
        for (const std::string& root : roots_) {
            // exec clears the error when it starts, so a failure has to leave the loop before
            // another call can hide it.
            if (error) break;
            db_.exec("INSERT INTO veskaro.root (path, walk_started) VALUES ($1, $2) "
                     "ON CONFLICT (path) DO UPDATE SET walk_started = excluded.walk_started",
                     {root, passStart_}, kWriteTimeout, error);
            if (error) break;
            std::string like = root + "/";
            std::string escaped;
            for (const char c : like) {
                // '%' and '_' are wildcards in LIKE and the backslash is its escape: "/srv/a_b"
                // becomes "/srv/a\_b/%", which does not match files under "/srv/axb".
                if (c == '\\' || c == '%' || c == '_') escaped += '\\';
                escaped += c;
            }
            PgResult r = db_.exec(
                "SELECT path, device, inode, size, modified_ns, changed_ns FROM veskaro.book WHERE path LIKE $1",
                {escaped + "%"}, kWriteTimeout, error);
            for (int i = 0; !error && i < r.rows(); ++i)
                known_[std::string(r.text(i, 0))] = {static_cast<std::uint64_t>(r.integer(i, 1)),
                                                     static_cast<std::uint64_t>(r.integer(i, 2)),
                                                     static_cast<std::uint64_t>(r.integer(i, 3)), r.integer(i, 4),
                                                     r.integer(i, 5)};
        }
        if (!error) {
            PgResult n = db_.exec("SELECT count(*) FROM veskaro.book", kWriteTimeout, error);
            if (!error) knownCount_ = n.integer(0, 0);
        }
        if (!error) return;
        log_(Priority::Warning, "reading what the index holds: " + error.message);
        // A partly read index is dropped. After a lost connection the loop reads it all again;
        // after another error the pass goes on with known_ empty, so recall finds nothing
        // unchanged and walked and gone remove nothing.
        known_.clear();
        if (!error.connectionLost) return;  // every workbook is examined
    }
}

worker::Recall ShareIndexer::recall(const std::string& path, const worker::FileIdentity& identity) {
    std::size_t bad = 0;
    if (!validUtf8(path, bad)) {
        // The database holds UTF-8 text: a desktop examines such a workbook itself.
        std::lock_guard lock(mutex_);
        ++counts_.notKept;
        return nothing();
    }
    // known_ is read without the mutex: begin fills it and end clears it, so neither may overlap
    // with these calls.
    const auto it = known_.find(path);
    if (it != known_.end() && it->second == identity) {
        std::lock_guard lock(mutex_);
        ++counts_.unchanged;
        return nothing();
    }
    // A new path, or one whose file identity differs in some field, gets a default Recall and is
    // not counted here.
    return {};
}

void ShareIndexer::remember(const std::string& path, const worker::FileIdentity& identity,
                            automation::stored::BookRecord record) {
    // One for each calling thread, kept between calls, so that threads do not share a folder
    // object and need no lock around RowsOf.
    thread_local rules::CellFolder cells{rules::DefaultFolder()};
    Job job;
    job.kind = Job::Kind::Put;
    job.rows = RowsOf(path, identity, record, cells);
    ++changed_;
    queue(std::move(job));
}

void ShareIndexer::unkept(const std::string& path, const worker::FileIdentity& identity) {
    Job job;
    job.kind = Job::Kind::Put;
    job.rows.path = path;
    job.rows.identity = identity;
    // The row is stored without texts but with its identity, so the next pass finds the file
    // unchanged and recall does not send it through again.
    job.rows.examine = true;
    ++changed_;
    queue(std::move(job));
}

void ShareIndexer::walked(const std::string& folder, std::vector<std::string> books) {
    const std::unordered_set<std::string> seen(books.begin(), books.end());
    // The closing '/' keeps "/srv/ab/x" from counting as part of "/srv/a". An empty folder gives
    // an empty base, which every path matches.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // A share that failed to mount is an empty folder: its entries are kept rather
    // than the whole share indexed again once it is back. The desktops look up only
    // the workbooks they find, so entries of files gone for good cost nothing there.
    if (books.empty() && !known_.empty()) {
        const bool anyKnown = std::any_of(known_.begin(), known_.end(), [&](const auto& entry) {
            return entry.first.compare(0, base.size(), base) == 0;
        });
        if (anyKnown) {
            log_(Priority::Warning, folder + " holds no workbooks now: its entries are kept until it holds some again");
            return;
        }
    }
    Job job;
    job.kind = Job::Kind::Remove;
    for (const auto& [path, identity] : known_) {
        if (path.compare(0, base.size(), base) != 0 || seen.contains(path)) continue;
        job.paths.push_back(path);
        ++changed_;
        // Hands over a full chunk and goes on with an empty Remove job: 2,500 vanished paths make
        // jobs of 1,000, 1,000 and 500.
        if (job.paths.size() == kRemoveChunk) queue(std::exchange(job, Job{Job::Kind::Remove, {}, {}, {}, false}));
    }
    if (!job.paths.empty()) queue(std::move(job));
}

void ShareIndexer::gone(const std::string& path) {
    // Only a path that the index held when the pass began has a row to remove.
    if (!known_.contains(path)) return;
    ++changed_;
    queue(Job{Job::Kind::Remove, {}, {path}, {}, false});
}

void ShareIndexer::end(bool completed) {
    if (completed) {
        // Queued behind the pass's changes, and jobs are taken in order, so the roots are marked
        // only after those changes had their turn. An interrupted pass leaves the old mark.
        Job walkedJob{Job::Kind::Walked, {}, roots_, passStart_, false};
        queue(std::move(walkedJob));
    }
    const int changed = changed_.load();
    if (changed >= kVacuumAtLeast && changed >= kVacuumShare * static_cast<double>(knownCount_))
        queue(Job{Job::Kind::Vacuum, {}, {}, {}, false});
    else if (changed > 0)
        queue(Job{Job::Kind::CleanPending, {}, {}, {}, false});
    flush();
    known_.clear();
}

PassCounts ShareIndexer::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void ShareIndexer::queue(Job job) {
    // Read before the job is moved into the queue.
    const std::uint64_t bytes = job.rows.bytes;
    std::unique_lock lock(mutex_);
    // Blocks the walk while the writer is behind. A job larger than the whole limit is let in once
    // nothing else is queued, since it could otherwise never enter.
    room_.wait(lock, [&] { return queuedBytes_ + bytes <= kMaxQueued || queuedBytes_ == 0 || closing_; });
    queuedBytes_ += bytes;
    queue_.push_back(std::move(job));
    ++submitted_;
    work_.notify_one();
}

void ShareIndexer::flush() {
    std::unique_lock lock(mutex_);
    // Waits for the jobs submitted up to now; ones added by another thread meanwhile do not
    // prolong the wait.
    const std::uint64_t target = submitted_;
    idle_.wait(lock, [&] { return done_ >= target || closing_; });
}

void ShareIndexer::serve() {
    while (true) {
        std::vector<Job> batch;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            // Reached with an empty queue only when closing. As long as jobs remain they are
            // written first.
            if (queue_.empty()) return;
            std::uint64_t bytes = 0;
            while (!queue_.empty() && batch.size() < kBatchBooks && bytes < kBatchBytes) {
                // Upkeep runs alone, outside any transaction.
                const bool upkeep = queue_.front().kind == Job::Kind::Vacuum ||
                                    queue_.front().kind == Job::Kind::CleanPending;
                if (upkeep && !batch.empty()) break;
                bytes += queue_.front().rows.bytes;
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
                if (upkeep) break;
            }
            // Released when the batch is taken, not when it is written: the batch in hand no
            // longer counts against kMaxQueued, and waiting callers can go on filling the queue.
            queuedBytes_ -= bytes;
        }
        room_.notify_all();
        writeBatch(batch);
        {
            std::lock_guard lock(mutex_);
            // Counts jobs that are dealt with, including those refused or given up at a stop;
            // otherwise flush would wait for them forever.
            done_ += batch.size();
        }
        idle_.notify_all();
    }
}

bool ShareIndexer::writeJob(Job& job, std::string& copy, PgError& error) {
    switch (job.kind) {
    case Job::Kind::Put: {
        const BookRows& r = job.rows;
        // An existing row is replaced rather than updated, so the workbook gets a new id. The
        // delete and the insert share the caller's transaction.
        writerDb_.exec("DELETE FROM veskaro.book WHERE path = $1", {r.path}, kWriteTimeout, error);
        if (error) return false;
        const PgResult id = writerDb_.exec(
            "INSERT INTO veskaro.book (path, device, inode, size, modified_ns, changed_ns, examine) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
            {r.path, std::to_string(asBig(r.identity.device)), std::to_string(asBig(r.identity.inode)),
             std::to_string(asBig(r.identity.size)), std::to_string(r.identity.modifiedNs),
             std::to_string(r.identity.changedNs), std::string(r.examine ? "true" : "false")},
            kWriteTimeout, error);
        if (error) return false;
        const std::string book(id.text(0, 0));
        // The parts are only collected here, as tab-separated lines in the column order of the
        // COPY that writeBatch sends once for the whole transaction.
        for (const BookRows::Part& p : r.parts) {
            copy += book;
            copy += '\t';
            copy += std::to_string(p.sheet);
            copy += '\t';
            copy += p.kind;
            copy += '\t';
            AppendCopyText(copy, p.text);
            copy += '\n';
        }
        return true;
    }
    case Job::Kind::Remove: {
        // Builds a PostgreSQL array literal so that one parameter carries all the paths. Each is
        // quoted, with quotes and backslashes escaped, so a comma or brace in a name stays part of
        // it: {"/a,b","/c"}.
        std::string array = "{";
        for (const std::string& p : job.paths) {
            if (array.size() > 1) array += ',';
            array += '"';
            for (const char c : p) {
                if (c == '"' || c == '\\') array += '\\';
                array += c;
            }
            array += '"';
        }
        array += '}';
        writerDb_.exec("DELETE FROM veskaro.book WHERE path = ANY($1::text[])", {array}, kWriteTimeout, error);
        return !error;
    }
    case Job::Kind::Walked:
        for (const std::string& root : job.paths) {
            // The mark is the time the pass began, not when it ended, so a change made during the
            // walk is not taken as covered.
            writerDb_.exec("UPDATE veskaro.root SET walk_completed = $2 WHERE path = $1", {root, job.when},
                           kWriteTimeout, error);
            if (error) return false;
        }
        return true;
    case Job::Kind::CleanPending:
        // New rows wait in the trigram index's pending list, which every search then
        // reads whole; past a few hundred pages the planner scans the table instead.
        writerDb_.exec("SELECT gin_clean_pending_list('veskaro.part_text'::regclass)", kWriteTimeout, error);
        if (error) log_(Priority::Warning, "cleaning the trigram index's pending list: " + error.message);
        return !error || !error.connectionLost;
    case Job::Kind::Vacuum:
        // VACUUM cannot run inside a transaction block, which is why writeBatch sends upkeep here
        // without BEGIN. A failure is logged and not tried again.
        writerDb_.exec("VACUUM ANALYZE veskaro.book", kWriteTimeout, error);
        if (!error) writerDb_.exec("VACUUM ANALYZE veskaro.part", kWriteTimeout, error);
        if (error) log_(Priority::Warning, "VACUUM ANALYZE: " + error.message);
        else log_(Priority::Info, "made the planner's statistics anew after many changes");
        return !error || !error.connectionLost;
    }
    return true;
}

bool ShareIndexer::writeBatch(std::vector<Job>& batch) {
    if (batch.size() == 1 && (batch[0].kind == Job::Kind::Vacuum || batch[0].kind == Job::Kind::CleanPending)) {
        if (!writerDb_.healthy() && !connect(writerDb_, "writing")) return false;
        std::string none;
        PgError error;
        return writeJob(batch[0], none, error);
    }
    // Written whole, or (after a failure that is not the connection's) one job a
    // transaction, so one workbook the database refuses does not cost the others.
    auto attempt = [&](std::vector<Job*> jobs, PgError& error) {
        // A fresh buffer for each attempt: after a rollback the ids of the earlier try are gone,
        // and the lines written with them are of no use.
        std::string copy;
        writerDb_.exec("BEGIN", kWriteTimeout, error);
        for (Job* job : jobs) {
            if (error) break;
            writeJob(*job, copy, error);
        }
        if (!error && !copy.empty()) error = writerDb_.copyIn("COPY veskaro.part (book, sheet, kind, text) FROM STDIN", copy, kWriteTimeout);
        if (!error) writerDb_.exec("COMMIT", kWriteTimeout, error);
        if (error && writerDb_.healthy()) {
            // A separate error, because exec clears the one it is given and the reason for the
            // failure has to reach the caller. Without the ROLLBACK the next BEGIN would still be
            // inside the failed transaction.
            PgError ignored;
            writerDb_.exec("ROLLBACK", kWriteTimeout, ignored);
        }
        return !error;
    };
    // A server shutting down answers with an error before it closes the connection:
    // that batch is written again once it is back, like one whose connection broke.
    auto lost = [&](const PgError& e) {
        // Class 08 is SQLSTATE's connection exceptions; 57P01, for one, reports a shutdown by the
        // administrator. Neither says anything against the workbooks themselves.
        return e.connectionLost || !writerDb_.healthy() || e.sqlState.rfind("57P", 0) == 0 ||
               e.sqlState.rfind("08", 0) == 0;
    };
    std::vector<Job*> left;
    for (Job& j : batch) left.push_back(&j);
    bool whole = true;
    while (!left.empty()) {
        if (!writerDb_.healthy() && !connect(writerDb_, "writing")) {
            log_(Priority::Warning, "stopped before " + std::to_string(left.size()) + " changes could be written");
            return false;
        }
        PgError error;
        if (whole) {
            if (attempt(left, error)) break;
            if (lost(error)) continue;
            // From here on, jobs go singly, also after a reconnection: `whole` is not set again
            // for this batch.
            whole = false;
        }
        while (!left.empty()) {
            Job* job = left.front();
            PgError one;
            if (!attempt({job}, one)) {
                // Leaves the job at the front of `left`, so the outer loop restores the connection
                // and resumes with it. Jobs already committed have been taken out and are not
                // repeated.
                if (lost(one)) break;
                log_(Priority::Warning, "not written: " +
                                            (job->kind == Job::Kind::Put ? job->rows.path : std::string("removal")) +
                                            ": " + one.message);
                std::lock_guard lock(mutex_);
                ++counts_.notKept;
                // Keeps the job out of the totals below, as it was already counted in notKept.
                job->refused = true;
            }
            left.erase(left.begin());
        }
    }
    // Counted only once the batch is through, so attempts that were rolled back and repeated do
    // not add up twice.
    std::lock_guard lock(mutex_);
    for (const Job& j : batch) {
        if (j.refused) continue;
        if (j.kind == Job::Kind::Put) ++counts_.examined;
        if (j.kind == Job::Kind::Remove) counts_.removed += static_cast<int>(j.paths.size());
    }
    return true;
}

}  // namespace veskaro::team
