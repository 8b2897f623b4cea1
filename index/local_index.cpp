/*
 * Answers workbook searches from a SQLite index and gathers what a run reads from files so that
 * later runs can reuse it. A run goes from begin, which opens a read transaction and turns
 * keywords into sorted row sets, through recall and decide, which use those sets to choose a
 * workbook's chunks, to end, which closes the transaction and queues the follow-up writes. Changes
 * to the index go through a writer thread, never through the reading connection. Once a read finds
 * the index damaged, broken_ stops recalls and new entries go to a second file, which end swaps
 * in. Examining threads may call remember meanwhile, so mutexes guard the replacement writer, the
 * statistics and the unreadable list.
 */
#include "index/local_index.h"

#include <unicode/uversion.h>

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "automation/stored/stored_format.h"
#include "index/packed_blob.h"
#include "index/search_text.h"
#include "rules/match_label.h"
#include "rules/paths.h"

namespace veskaro::index {

using automation::stored::BookDetail;
using automation::stored::BookOutline;
using automation::stored::ChunkSet;

namespace {

// A keyword of one or two characters is looked up among the trigrams that begin with
// it. Past this many of their rows the lookup costs more than it saves, and every
// part is proposed: the search then checks each stored sheet itself.
constexpr std::size_t kMaxPrefixRows = 4'000'000;
// Trigrams of one piece looked up together: any of a piece's trigrams only narrows
// what is proposed, so a long keyword needs no more than these.
constexpr std::size_t kMaxTrigrams = 24;
// A workbook answered from the index is marked used at most this often, so repeat
// searches do not write.
constexpr std::int64_t kTouchSeconds = 3600;

// Quotes a term so that the full-text query reads it as a literal string and not as operators. A
// quote inside is doubled: a"b becomes "a""b".
std::string quotedTerm(std::string_view term) {
    std::string out = "\"";
    for (const char c : term) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The code-point trigrams of a piece of three or more characters, each once.
std::vector<std::string> trigramsOf(std::string_view piece) {
    // Byte offsets where characters begin. UTF-8 continuation bytes have the form 10xxxxxx and are
    // passed over, so a trigram never cuts a character in two.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < piece.size(); ++i)
        if ((static_cast<unsigned char>(piece[i]) & 0xC0) != 0x80) starts.push_back(i);
    // The end offset closes the last trigram: "abcd" gives offsets 0 to 4, and so "abc" and "bcd".
    starts.push_back(piece.size());
    std::vector<std::string> out;
    for (std::size_t k = 0; k + 3 < starts.size(); ++k) {
        std::string t(piece.substr(starts[k], starts[k + 3] - starts[k]));
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(std::move(t));
    }
    // The sample is spread over the whole piece instead of taken from its front. With 48 trigrams
    // it keeps numbers 0, 2, 4 and so on up to 46.
    if (out.size() > kMaxTrigrams) {
        std::vector<std::string> some;
        for (std::size_t i = 0; i < kMaxTrigrams; ++i) some.push_back(out[i * out.size() / kMaxTrigrams]);
        out = std::move(some);
    }
    return out;
}

// The first string after every string that begins with `prefix`.
std::string pastPrefix(std::string prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
    // Raising the last byte gives the exclusive end of a range query: "ab" gives "ac", and
    // "/data/" gives "/data0".
    if (!prefix.empty()) prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

// Tells whether a row lies in [from, to). The rows must be sorted. With rows 5 and 9, the range 6
// to 9 holds none, since 9 is its excluded end.
bool hasRowIn(const std::vector<std::int64_t>& rows, std::int64_t from, std::int64_t to) {
    auto it = std::lower_bound(rows.begin(), rows.end(), from);
    return it != rows.end() && *it < to;
}

}  // namespace

// The ICU version is the one compiled against, so a build with another ICU gives another string.
// Opening a file and creating its writer must both use this same string.
std::string TextVersion() { return std::string("icu ") + U_ICU_VERSION + ", search text 1"; }

// A set of part rows as PartRow numbers them. When `all` is set, `rows` stays empty and must not
// be read as "none"; a default-made set proposes nothing.
struct LocalIndex::Rows {
    bool all = false;  // every part may hold it
    std::vector<std::int64_t> rows;  // sorted
    bool has(std::int64_t row) const { return all || std::binary_search(rows.begin(), rows.end(), row); }
    // Even with `all` set an empty range holds nothing, so a sheet without chunks is not proposed
    // for its cells.
    bool hasIn(std::int64_t from, std::int64_t to) const { return (all && from < to) || hasRowIn(rows, from, to); }
};

// Holds its own copies of the row sets, because narrowing one keyword must not change the sets
// cached in rowsByPiece_ for others.
struct LocalIndex::Keyword {
    Rows cell;   // chunks whose cells may hold it
    Rows shape;  // shape texts that may hold it; none for a keyword that lowers to nothing
};

LocalIndex::LocalIndex(IndexSettings settings, Notice notice)
    : settings_(std::move(settings)), notice_(std::move(notice)) {
    if (settings_.folder.empty()) settings_.folder = DefaultIndexFolder();
    openFile();
}

// Runs at construction and again after a damaged index was replaced, so usable_ is cleared first
// and set only when the file, all five statements and the writer are ready.
void LocalIndex::openFile() {
    usable_ = false;
    IndexFile file = OpenIndexFile(settings_.folder, TextVersion());
    if (!file.notice.empty()) say(file.notice);
    if (file.error) {
        say("the index is off for this search: " + file.error.message);
        return;
    }
    path_ = file.path;
    db_ = std::move(file.db);
    DbError e;
    // recall reads these columns by position: 0 is the id, 1 to 5 the file identity, 6 the last
    // use, 7 the outline and 8 the code page. A change of order here must be made there too.
    lookup_ = db_.prepare("SELECT id, device, inode, size, modified, changed, used, outline, code_page FROM book WHERE path = ?", e);
    if (!e) detailOf_ = db_.prepare("SELECT detail FROM book WHERE id = ?", e);
    if (!e) chunkOf_ = db_.prepare("SELECT data FROM chunk WHERE id = ?", e);
    if (!e) underFolder_ = db_.prepare("SELECT path FROM book WHERE path >= ? AND path < ?", e);
    if (!e) known_ = db_.prepare("SELECT 1 FROM book WHERE path = ?", e);
    if (e) {
        say("the index is off for this search: " + e.message);
        return;
    }
    writer_ = std::make_unique<IndexWriter>(path_, TextVersion(), settings_.maxBytes,
                                            [this](const std::string& line) { say(line); });
    usable_ = true;
}

LocalIndex::~LocalIndex() {
    // Ends the read transaction of a run for which end was not called.
    if (reading_) db_.exec("COMMIT");
    // The writer's notices call say, which needs sayMutex_ and said_. Those are declared after
    // writer_ and would be destroyed before it, so the writer is ended here while they still
    // exist.
    writer_.reset();
}

void LocalIndex::say(const std::string& line) {
    std::lock_guard lock(sayMutex_);
    // The set of lines is kept across runs, so a line told in one search is not told again in the
    // next.
    if (!said_.insert(line).second) return;
    // Called with sayMutex_ held, which keeps notices from overlapping; a notice that led back
    // into say would deadlock.
    if (notice_) notice_(line);
}

void LocalIndex::damaged(const DbError& error) {
    // Only the first report of damage does the work below. From here on recall answers unknown, so
    // the run reads its workbooks from their files.
    if (broken_.exchange(true)) return;
    const std::string name = std::string(kIndexFileName) + ".new";
    const std::string fresh = settings_.folder + "/" + name;
    // Clears what an earlier run may have left under this name, along with SQLite's log and
    // shared-memory files, so the new index starts empty.
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((fresh + suffix).c_str());
    IndexFile file = OpenIndexFile(settings_.folder, TextVersion(), name);
    if (file.error) {
        // The next search's opening sets it aside.
        const std::string mark = path_ + ".damaged";
        if (std::FILE* f = std::fopen(mark.c_str(), "w")) std::fclose(f);
        say("the index " + path_ + " is damaged (" + error.message + "); this search reads the files, and the next "
            "one sets it aside as " + path_ + ".set-aside and makes it anew");
        return;
    }
    // This connection served to create the file; the writer is given the path, not the connection.
    file.db.close();
    auto writer = std::make_unique<IndexWriter>(file.path, TextVersion(), settings_.maxBytes,
                                                [this](const std::string& line) { say(line); });
    {
        // Examining threads look at fresh_ in remember and remembers. The writer is built before
        // the lock is taken, so they wait only for the assignment.
        std::lock_guard lock(writerMutex_);
        fresh_ = std::move(writer);
        freshPath_ = file.path;
    }
    say("the index " + path_ + " is damaged (" + error.message + "); it is set aside as " + path_ +
        ".set-aside and made anew from what this search reads");
}

// Needs fresh_ to be set, which end checks, and the read transaction to be over. The order
// matters: finish the new file, let go of the old one, rename, reopen.
void LocalIndex::replaceDamaged() {
    std::unique_ptr<IndexWriter> fresh;
    {
        std::lock_guard lock(writerMutex_);
        fresh = std::move(fresh_);
    }
    fresh->flush();
    // Closing the last connection folds its log into the file.
    fresh.reset();
    // Statements go before their connection: SQLite does not fully close a connection that still
    // has prepared statements.
    for (Statement* s : {&lookup_, &detailOf_, &chunkOf_, &underFolder_, &known_}) *s = Statement();
    db_.close();
    writer_.reset();
    const std::string aside = path_ + ".set-aside";
    std::rename(path_.c_str(), aside.c_str());
    // A log left beside the old name would be taken by SQLite as belonging to the new file that is
    // about to get that name.
    for (const char* suffix : {"-wal", "-shm"}) std::remove((path_ + suffix).c_str());
    std::rename(freshPath_.c_str(), path_.c_str());
    for (const char* suffix : {"-wal", "-shm"}) std::remove((freshPath_ + suffix).c_str());
    broken_ = false;
    openFile();
    // The new writer counts from zero; the old writer's baseline would make notKept wrong, even
    // negative.
    writerBefore_ = WriterCounts{};
}

// Gives the rows of parts that may hold the piece, looked up once per run and then served from
// rowsByPiece_. The result may name too many parts, since the search checks them itself.
const LocalIndex::Rows& LocalIndex::rowsFor(const std::string& piece) {
    auto& slot = rowsByPiece_[piece];
    if (slot) return *slot;
    slot = std::make_unique<Rows>();
    Rows& out = *slot;
    DbError e;
    if (CodePoints(piece) >= 3) {
        std::string match;
        // A part must hold every trigram, but not necessarily side by side: "abcd" asks for "abc"
        // AND "bcd", so a text with the two apart is proposed as well.
        for (const std::string& t : trigramsOf(piece)) match += (match.empty() ? "" : " AND ") + quotedTerm(t);
        Statement s = db_.prepare("SELECT rowid FROM search_text WHERE search_text MATCH ?", e);
        if (!e) {
            s.bind(1, std::string_view(match));
            int rc;
            while ((rc = s.step()) == SQLITE_ROW) out.rows.push_back(s.integer(0));
            if (rc != SQLITE_DONE) e = ErrorOf(db_.raw(), rc);
        }
    } else {
        // Takes every indexed term that begins with the piece: for "ab", the terms from "ab" up to
        // but not including "ac".
        Statement s = db_.prepare("SELECT doc FROM search_terms WHERE term >= ? AND term < ?", e);
        if (!e) {
            s.bind(1, std::string_view(piece)).bind(2, std::string_view(pastPrefix(piece)));
            int rc;
            while ((rc = s.step()) == SQLITE_ROW) {
                // Counts rows before duplicates are removed. Leaving the loop here keeps rc at
                // SQLITE_ROW, which is why the check after it does not take that value for an
                // error.
                if (out.rows.size() >= kMaxPrefixRows) {
                    out.all = true;
                    break;
                }
                out.rows.push_back(s.integer(0));
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) e = ErrorOf(db_.raw(), rc);
        }
    }
    // A failed lookup proposes everything, because a partial row list could hide a match.
    if (e) {
        damaged(e);
        out.all = true;
    }
    if (out.all) out.rows.clear();
    // has, hasIn and intersect need sorted rows. A part appears once for each of its matching
    // terms, so the prefix lookup can return it several times.
    std::sort(out.rows.begin(), out.rows.end());
    out.rows.erase(std::unique(out.rows.begin(), out.rows.end()), out.rows.end());
    return out;
}

namespace {

// Both lists must be sorted: 1, 4, 7 with 4, 7, 9 leaves 4, 7.
void intersect(std::vector<std::int64_t>& into, const std::vector<std::int64_t>& with) {
    std::vector<std::int64_t> out;
    std::set_intersection(into.begin(), into.end(), with.begin(), with.end(), std::back_inserter(out));
    into = std::move(out);
}

}  // namespace

void LocalIndex::begin(const worker::SearchRequest& request, bool tracing) {
    request_ = request;
    tracing_ = tracing;
    keywords_.clear();
    rowsByPiece_.clear();
    touched_.clear();
    unreadable_.clear();
    // One time for the whole run, used both to decide which workbooks are marked used and as the
    // mark itself.
    now_ = static_cast<std::int64_t>(std::time(nullptr));
    {
        std::lock_guard lock(statsMutex_);
        stats_ = IndexStats{};
    }
    // The writer's counts run on from search to search; stats subtracts this baseline to get the
    // run's own.
    if (writer_) writerBefore_ = writer_->counts();
    if (!usable_ || broken_) return;
    // One snapshot for the whole run: what the trigrams propose is what the rows say.
    if (DbError e = db_.exec("BEGIN")) {
        damaged(e);
        return;
    }
    // Set only after BEGIN succeeded. recall, walked and gone do nothing without it, and end uses
    // it to know that a COMMIT is due.
    reading_ = true;
    if (!request_.chkText) return;
    const rules::CaseFolder& folder = rules::DefaultFolder();
    for (const std::string& word : request_.searchWords) {
        const KeywordPieces pieces = PiecesOf(word, folder);
        Keyword k;
        // No piece to look up in cells: anyCell then decides between proposing every chunk and
        // proposing none.
        if (pieces.cell.empty()) {
            k.cell.all = pieces.anyCell;
        } else {
            k.cell = rowsFor(pieces.cell.front());
            for (std::size_t i = 1; i < pieces.cell.size(); ++i) {
                const Rows& more = rowsFor(pieces.cell[i]);
                // An unlimited set narrows nothing. If the first piece gave `all`, the next
                // limited one replaces it: all, then 3 and 8, then 8 and 9 leaves 8.
                if (more.all) continue;
                if (k.cell.all) k.cell = more;
                else intersect(k.cell.rows, more.rows);
            }
        }
        if (!pieces.shape.empty()) k.shape = rowsFor(pieces.shape);
        keywords_.push_back(std::move(k));
    }
}

// Returns unknown whenever the stored copy cannot stand for the file, which sends the caller to
// the file itself. It uses the shared statements and touched_ without a lock, so it belongs to the
// run's thread.
worker::Recall LocalIndex::recall(const std::string& path, const worker::FileIdentity& identity) {
    worker::Recall unknown;
    if (!reading_ || broken_) return unknown;
    Statement& s = lookup_;
    s.reset();
    s.bind(1, std::string_view(path));
    const int rc = s.step();
    if (rc != SQLITE_ROW) {
        // SQLITE_DONE only means that the path is not in the index; another code is an error in
        // reading it.
        if (rc != SQLITE_DONE) damaged(ErrorOf(db_.raw(), rc));
        std::lock_guard lock(statsMutex_);
        ++stats_.examined;
        return unknown;
    }
    const worker::FileIdentity stored{static_cast<std::uint64_t>(s.integer(1)), static_cast<std::uint64_t>(s.integer(2)),
                                      static_cast<std::uint64_t>(s.integer(3)), s.integer(4), s.integer(5)};
    if (!(stored == identity) || s.integer(8) != request_.legacyCodePage) {
        std::lock_guard lock(statsMutex_);
        ++stats_.examined;
        ++stats_.refreshed;
        return unknown;
    }
    const std::int64_t id = s.integer(0);
    // Only noted here and written by end. A last use exactly 3600 seconds ago is not yet marked
    // again; 3601 is.
    if (now_ - s.integer(6) > kTouchSeconds) touched_.push_back(id);
    // Copied because the reset on the next line ends the life of the column's memory.
    const std::string outlineBytes(s.blob(7));
    s.reset();
    worker::Recall answer = decide(id, path, identity, outlineBytes);
    std::lock_guard lock(statsMutex_);
    if (answer.kind == worker::Recall::Kind::Unknown) {
        ++stats_.examined;
        ++stats_.refreshed;
    } else {
        ++stats_.fromIndex;
    }
    return answer;
}

// Chooses between nothing to find, a stored source with just the chunks needed, and unknown.
// Sheets are narrowed only if the outline is plain and opens; an outline that is not plain gets
// all its chunks.
worker::Recall LocalIndex::decide(std::int64_t id, const std::string& path, const worker::FileIdentity& identity,
                                  std::string_view outlineBytes) {
    worker::Recall unknown;
    auto decoded = automation::stored::DecodeOutline(outlineBytes);
    if (!decoded) return unknown;  // examined again, and the entry replaced
    auto outline = std::make_shared<const BookOutline>(std::move(*decoded));
    const rules::CaseFolder& folder = rules::DefaultFolder();
    const std::vector<std::string>& words = request_.searchWords;
    const std::size_t sheets = outline->sheets.size();

    // Which chunks the run's examination of this workbook is given.
    std::vector<bool> wanted(outline->chunkCount, false);
    bool anySheet = false;
    const bool everything = !outline->plain;
    if (outline->opens() && !everything) {
        const std::int64_t base = PartRow(id, 0);
        for (std::size_t s = 0; s < sheets; ++s) {
            const bool nameHit = request_.chkSheetname && rules::FirstContained(outline->sheets[s].name, words, folder);
            const auto& scan = outline->sources[outline->cellSource[s]];
            // The sheet's chunks as index rows, end excluded. For workbook 3 the base is 3 << 20 =
            // 3145728, so firstChunk 4 with 2 chunks covers rows 3145732 and 3145733.
            const std::int64_t from = base + scan.firstChunk, to = from + scan.chunks;
            // Every keyword must be possible somewhere in the sheet, though each may be in another
            // chunk or in the shape text. Without keywords there is no text hit.
            bool textHit = request_.chkText && !keywords_.empty();
            for (const Keyword& k : keywords_) {
                if (!textHit) break;
                // Shape texts are numbered after the chunks, as remember stores them: with 10
                // chunks, sheet 2 has part 12.
                const bool inShape = k.shape.has(base + outline->chunkCount + static_cast<std::int64_t>(s));
                textHit = k.cell.hasIn(from, to) || inShape;
            }
            if (!nameHit && !textHit) continue;
            anySheet = true;
            if (!request_.chkText) continue;
            // Takes the chunks proposed for any single keyword, also when only the sheet's name
            // matched. Sheets that share a source mark the same flags, so a chunk is loaded once.
            for (const Keyword& k : keywords_)
                for (std::int64_t row = from; row < to; ++row)
                    if (k.cell.has(row)) wanted[static_cast<std::size_t>(row - base)] = true;
        }
        const bool fileHit =
            request_.chkFilename && rules::FirstContained(std::string(rules::FileNamePart(path)), words, folder);
        // While tracing, the workbook is handed on even when nothing can match.
        if (!anySheet && !fileHit && !tracing_) {
            worker::Recall nothing;
            nothing.kind = worker::Recall::Kind::NothingToFind;
            return nothing;
        }
    }
    if (everything) wanted.assign(outline->chunkCount, true);

    std::shared_ptr<const BookDetail> detail;
    {
        Statement& s = detailOf_;
        s.reset();
        s.bind(1, id);
        if (s.step() != SQLITE_ROW) return unknown;
        auto bytes = Unpack(s.blob(0));
        s.reset();
        auto decodedDetail = bytes ? automation::stored::DecodeDetail(*bytes) : std::nullopt;
        if (!decodedDetail) return unknown;
        detail = std::make_shared<const BookDetail>(std::move(*decodedDetail));
    }
    // The packed chunks are read here, on the run's thread, and unpacked on the
    // examining thread.
    auto packed = std::make_shared<std::vector<std::pair<std::uint32_t, std::string>>>();
    {
        Statement& s = chunkOf_;
        for (std::uint32_t k = 0; k < outline->chunkCount; ++k) {
            if (!wanted[k]) continue;
            s.reset();
            s.bind(1, PartRow(id, k));
            const int rc = s.step();
            if (rc != SQLITE_ROW) {
                if (rc != SQLITE_DONE) damaged(ErrorOf(db_.raw(), rc));
                // One missing chunk gives up the whole answer, so that the search does not run on
                // a copy with a gap.
                return unknown;
            }
            packed->emplace_back(k, std::string(s.blob(0)));
        }
        s.reset();
    }
    const std::uint32_t count = outline->chunkCount;
    // Runs later on another thread, so it owns its path and shares the packed bytes, and does not
    // touch the database. It captures this object, which must still exist when it is called.
    auto loader = [this, packed, count, path]() -> std::optional<ChunkSet> {
        ChunkSet set;
        // Sized for all chunks so that numbers stay valid as indexes; those not chosen stay empty.
        set.chunks.resize(count);
        for (const auto& [k, blob] : *packed) {
            auto bytes = Unpack(blob);
            auto chunk = bytes ? automation::stored::DecodeChunkView(std::move(*bytes)) : std::nullopt;
            if (!chunk) {
                // Only noted here, since the loader runs on examining threads; end has the writer
                // remove the entry.
                std::lock_guard lock(unreadableMutex_);
                unreadable_.push_back(path);
                return std::nullopt;
            }
            set.chunks[k] = std::move(*chunk);
        }
        return set;
    };
    worker::Recall answer;
    answer.kind = worker::Recall::Kind::Stored;
    answer.source = std::make_shared<automation::stored::StoredSource>(
        outline, detail, std::move(loader), automation::FileStamp{identity.size, identity.modifiedNs});
    return answer;
}

bool LocalIndex::remembers() const {
    if (!usable_) return false;
    std::lock_guard lock(writerMutex_);
    // Asked before broken_, which stays set while the replacement is being filled.
    if (fresh_) return !fresh_->stopped();
    return !broken_ && writer_ && !writer_->stopped();
}

void LocalIndex::remember(const std::string& path, const worker::FileIdentity& identity,
                          automation::stored::BookRecord record) {
    using namespace automation::stored;
    if (!remembers()) return;
    const std::size_t parts = record.chunks.size() + record.outline.sheets.size();
    // Sheets count too, because each may need a part number for its shape text. A part beyond 20
    // bits would run into the next workbook's rows.
    if (parts > kMaxParts) return;  // searched from its file each time
    BookEntry entry;
    entry.path = path;
    entry.identity = identity;
    entry.codePage = request_.legacyCodePage;
    entry.outline = EncodeOutline(record.outline);
    entry.detail = Pack(EncodeDetail(record.detail));
    const rules::CaseFolder& folder = rules::DefaultFolder();
    entry.chunks.reserve(record.chunks.size());
    for (const CellChunk& chunk : record.chunks) entry.chunks.push_back(Pack(EncodeChunk(chunk)));
    for (std::size_t s = 0; s < record.outline.sheets.size(); ++s) {
        std::string text = ShapeSearchText(record.detail, s, folder);
        if (!text.empty())
            entry.searchTexts.emplace_back(static_cast<std::uint32_t>(record.chunks.size() + s), std::move(text));
    }
    entry.bytes = entry.outline.size() + entry.detail.size();
    for (const auto& c : entry.chunks) entry.bytes += c.size();
    // The writer is chosen again under the lock, since damage may have been found after the check
    // at the top. Packing is done before it, so threads do not wait for each other's encoding.
    std::lock_guard lock(writerMutex_);
    if (fresh_) fresh_->put(std::move(entry));
    else if (!broken_) writer_->put(std::move(entry));
}

// Removes the entries under the folder that the walk did not meet. Subfolders are in the range
// too, so `books` must include their workbooks.
void LocalIndex::walked(const std::string& folder, std::vector<std::string> books) {
    if (!reading_ || broken_) return;
    // The trailing separator keeps "/data/a" from also taking in "/data/ab".
    const std::string base = rules::WithTrailingSeparator(folder);
    std::unordered_set<std::string> seen(std::make_move_iterator(books.begin()), std::make_move_iterator(books.end()));
    Statement& s = underFolder_;
    s.reset();
    s.bind(1, std::string_view(base)).bind(2, std::string_view(pastPrefix(base)));
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        std::string path(s.text(0));
        if (seen.contains(path)) continue;
        writer_->remove(std::move(path));
        std::lock_guard lock(statsMutex_);
        ++stats_.removed;
    }
    if (rc != SQLITE_DONE) damaged(ErrorOf(db_.raw(), rc));
    s.reset();
}

void LocalIndex::gone(const std::string& path) {
    if (!reading_ || broken_) return;
    Statement& s = known_;
    s.reset();
    s.bind(1, std::string_view(path));
    const bool known = s.step() == SQLITE_ROW;
    s.reset();
    // A path the index does not hold is neither queued for removal nor counted as removed.
    if (!known) return;
    writer_->remove(path);
    std::lock_guard lock(statsMutex_);
    ++stats_.removed;
}

void LocalIndex::end(bool /*completed*/) {
    // A statement still in the middle of its rows would hold the snapshot open beyond the COMMIT.
    for (Statement* s : {&lookup_, &detailOf_, &chunkOf_, &underFolder_, &known_}) s->reset();
    if (reading_) db_.exec("COMMIT");
    reading_ = false;
    bool replace = false;
    {
        std::lock_guard lock(writerMutex_);
        replace = fresh_ != nullptr;
    }
    if (replace) {
        replaceDamaged();
        rowsByPiece_.clear();
        // These ids belong to the replaced file and would mean other workbooks, or none, in the
        // new one.
        touched_.clear();
        return;
    }
    if (!writer_ || broken_) return;
    std::vector<std::string> unreadable;
    {
        std::lock_guard lock(unreadableMutex_);
        unreadable.swap(unreadable_);
    }
    // A stored copy that could not be read is taken out: the next search reads the
    // file and stores it anew.
    for (std::string& path : unreadable) writer_->remove(std::move(path));
    writer_->touch(std::move(touched_), now_);
    touched_.clear();
    rowsByPiece_.clear();
}

// Usage marks and removals of unreadable copies are queued by end, so a flush before it does not
// cover them.
void LocalIndex::flush() {
    if (writer_) writer_->flush();
}

IndexStats LocalIndex::stats() const {
    IndexStats out;
    {
        std::lock_guard lock(statsMutex_);
        out = stats_;
    }
    if (!path_.empty()) out.bytes = IndexBytes(path_);
    // The run's own refusals: 5 dropped before it and 7 now give 2.
    if (writer_) out.notKept = writer_->counts().dropped - writerBefore_.dropped;
    return out;
}

}  // namespace veskaro::index
