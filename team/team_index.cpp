/*
 * Decides for each workbook a search meets whether the server's answer lets it be skipped. begin()
 * puts the question on a thread of its own, which fills known_ with the workbooks the server holds
 * under the searched folders. The first recall() takes that answer through settle(), and from then
 * on known_ belongs to the run's thread and needs no lock. A workbook is skipped only when its
 * size and both times match and nothing calls for reading it; the rest go to the store behind. The
 * statistics have a mutex because the asking thread writes them too.
 */
#include "team/team_index.h"

#include <unistd.h>

#include "index/local_index.h"
#include "index/search_text.h"
#include "rules/match_label.h"
#include "rules/paths.h"
#include "text/json_string.h"

namespace veskaro::team {

namespace {

// A plain byte comparison, so `folder` has to end in '/': "/a/b" would otherwise take in "/a/bc".
// The folders passed here go through asFolder() first. A folder lies within itself.
bool within(const std::string& path, const std::string& folder) {
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0;
}

std::string asFolder(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace

// Builds the argument of veskaro.search. The keywords are lower-cased here because the server
// compares with LIKE, which minds case. With texts on, names off and no keywords it gives
// {"text":true,"names":false,"keywords":[]}.
std::string SearchRequestJson(const worker::SearchRequest& request) {
    const rules::CaseFolder& folder = rules::DefaultFolder();
    std::string out = "{\"text\":";
    out += request.chkText ? "true" : "false";
    out += ",\"names\":";
    out += request.chkSheetname ? "true" : "false";
    out += ",\"keywords\":[";
    bool first = true;
    for (const std::string& word : request.searchWords) {
        const index::KeywordPieces pieces = index::PiecesOf(word, folder);
        out += first ? "{" : ",{";
        first = false;
        out += "\"cell\":[";
        for (std::size_t i = 0; i < pieces.cell.size(); ++i) {
            if (i) out += ',';
            text::AppendJsonString(out, pieces.cell[i]);
        }
        out += "],\"any\":";
        // When this is true the server leaves the pieces aside and takes every sheet with a cell
        // run as possible for this keyword.
        out += pieces.anyCell ? "true" : "false";
        out += ",\"shape\":";
        text::AppendJsonString(out, pieces.shape);
        out += ",\"name\":";
        text::AppendJsonString(out, folder.lower(word));
        out += '}';
    }
    out += "]}";
    return out;
}

TeamIndex::TeamIndex(TeamSettings settings, worker::BookStore* behind, Notice notice)
    : settings_(std::move(settings)), behind_(behind), notice_(std::move(notice)) {}

// Members go in reverse order, so stats_ and its mutex would be destroyed before the future's own
// destructor waited for the thread that still uses them.
TeamIndex::~TeamIndex() {
    if (answer_.valid()) answer_.wait();
}

void TeamIndex::say(const std::string& line) {
    if (notice_) notice_(line);
}

// The run before must have been settled, as end() does: known_ is cleared here without a lock, and
// a thread still asking would be filling it.
void TeamIndex::begin(const worker::SearchRequest& request, bool tracing) {
    request_ = request;
    tracing_ = tracing;
    known_.clear();
    asking_ = false;
    {
        std::lock_guard lock(statsMutex_);
        stats_ = TeamStats{};
    }
    if (behind_) behind_->begin(request, tracing);
    // The server is asked while the run counts the workbooks: the answer is waited
    // for at the first workbook, not before the walk.
    answer_ = std::async(std::launch::async, [this, request] {
        // The thread works on its own copy of the request, so the caller's need not outlive
        // begin().
        std::string why;
        const bool asked = ask(request, why);
        return std::make_pair(asked, why);
    });
}

void TeamIndex::settle() {
    // get() leaves the future invalid, so the first call waits and the later ones return here.
    // That also keeps the notice below to one for a run.
    if (!answer_.valid()) return;
    auto [asked, why] = answer_.get();
    asking_ = asked;
    if (asked) return;
    // A later folder may have failed after earlier ones filled the map; half an answer is dropped
    // whole.
    known_.clear();
    if (!why.empty())
        say("the team index is not used for this search: " + why + "; " +
            (behind_ ? "the local index and the files answer" : "the files are read"));
}

bool TeamIndex::ask(const worker::SearchRequest& request, std::string& why) {
    // The server's texts are those of workbooks read in their own code page.
    if (request.legacyCodePage != 0) {
        why = "a legacy code page is set";
        return false;
    }
    PgError error;
    std::optional<ServerStatus> status;
    for (int attempt = 0; attempt < 2 && !status; ++attempt) {
        if (!db_.healthy()) {
            db_.close();
            db_ = PgConnection::Connect(settings_.server, settings_.connectSeconds, "veskaro", error);
            // A failed connect ends the attempts at once; the second attempt is for a connection
            // lost while asking.
            if (error) break;
        }
        status = ReadStatus(db_, settings_.queryTimeout, error);
        // A connection kept from an earlier search may have been dropped by the
        // server meanwhile: one new one is tried.
        if (!status && !error.connectionLost) break;
    }
    if (!status) {
        why = error.message;
        return false;
    }
    if (std::string m = SchemaMismatch(status->schemaVersion); !m.empty()) {
        why = m;
        return false;
    }
    // Stored texts and keywords are lower-cased on different machines and then compared as they
    // stand. With differing rules a keyword could miss its text, and a workbook holding a hit
    // would be passed over.
    if (status->textVersion != index::TextVersion()) {
        why = "the server lower-cased its texts with " + status->textVersion + ", this program with " +
              index::TextVersion();
        return false;
    }
    {
        std::lock_guard lock(statsMutex_);
        stats_.where = db_.where();
        stats_.roots = status->roots;
    }
    const std::string json = SearchRequestJson(request);
    for (const std::string& target : request.memoList) {
        // With a root /srv/share, a target mapped to /srv/share/sales asks for
        // "/srv/share/sales/", and one mapped to /srv asks for "/srv/share/". A target with no
        // mapping can still hold the root's folder on this computer, and then the whole root is
        // asked for. A single file keeps its path without a slash; longer paths that begin the
        // same may come back too, but recall() looks up exact paths.
        const std::optional<std::string> mapped = settings_.roots.toServer(target);
        for (const RootFreshness& root : status->roots) {
            const std::string rootFolder = asFolder(root.root);
            std::string prefix;
            if (mapped && (within(*mapped, rootFolder) || asFolder(*mapped) == rootFolder))
                prefix = worker::isExistingFolder(target) ? asFolder(*mapped) : *mapped;
            else if (mapped && within(rootFolder, asFolder(*mapped)))
                prefix = rootFolder;
            else if (!mapped && within(settings_.roots.toClient(rootFolder), asFolder(target)))
                prefix = rootFolder;
            if (!prefix.empty() && !askFolder(prefix, json, why)) return false;
        }
    }
    // Set only once every folder has answered. After a failure halfway, `where` and `roots` are
    // filled but freshness() still says the index was not asked.
    std::lock_guard lock(statsMutex_);
    stats_.asked = true;
    return true;
}

bool TeamIndex::askFolder(const std::string& serverPrefix, const std::string& requestJson, std::string& why) {
    PgError error;
    const PgResult r =
        db_.exec("SELECT * FROM veskaro.search($1, $2::jsonb)", {serverPrefix, requestJson}, settings_.queryTimeout,
                 error);
    if (error) {
        why = error.message;
        return false;
    }
    for (int i = 0; i < r.rows(); ++i) {
        Known k;
        k.size = static_cast<std::uint64_t>(r.integer(i, 1));
        k.modifiedNs = r.integer(i, 2);
        k.changedNs = r.integer(i, 3);
        // These are PostgreSQL's text forms: "t" for a true examine, "{}" for an empty array of
        // sheets. A row with "f" and "{2,5}" is read, one with "f" and "{}" is not.
        k.read = r.text(i, 4) == "t" || r.text(i, 5) != "{}";
        // Keyed by this computer's path, since recall() is given the path as the walk here spells
        // it.
        known_[settings_.roots.toClient(std::string(r.text(i, 0)))] = k;
    }
    return true;
}

worker::Recall TeamIndex::recall(const std::string& path, const worker::FileIdentity& identity) {
    const auto behind = [&] { return behind_ ? behind_->recall(path, identity) : worker::Recall{}; };
    settle();
    if (!asking_) return behind();
    const auto it = known_.find(path);
    const auto count = [&](int TeamStats::*field) {
        std::lock_guard lock(statsMutex_);
        ++(stats_.*field);
    };
    // The folder's device and inode numbers differ between the server and a mount of
    // it; size and times do not, and a file rewritten with its times kept still
    // has another change time.
    if (it == known_.end() || it->second.size != identity.size || it->second.modifiedNs != identity.modifiedNs ||
        it->second.changedNs != identity.changedNs) {
        // Only a workbook under the server's folders counts as one it does not know.
        if (it != known_.end() || settings_.roots.toServer(path)) count(&TeamStats::notKnown);
        return behind();
    }
    const rules::CaseFolder& folder = rules::DefaultFolder();
    // A keyword in the file's name gives a row whatever the sheets hold, and the server is asked
    // about sheets only, so this is decided here.
    const bool nameRow = request_.chkFilename &&
                         rules::FirstContained(std::string(rules::FileNamePart(path)), request_.searchWords, folder);
    // A file this user may not read is an open error to a full read, and so here.
    if (it->second.read || nameRow || tracing_ || access(path.c_str(), R_OK) != 0) {
        // Counts all four reasons for reading, so while tracing every workbook known in its
        // present version counts as proposed.
        count(&TeamStats::proposed);
        return behind();
    }
    count(&TeamStats::passedOver);
    worker::Recall nothing;
    nothing.kind = worker::Recall::Kind::NothingToFind;
    return nothing;
}

void TeamIndex::remember(const std::string& path, const worker::FileIdentity& identity,
                         automation::stored::BookRecord record) {
    // What this desktop reads goes to the store behind and not to the server; without such a store
    // the record is dropped.
    if (behind_) behind_->remember(path, identity, std::move(record));
}

void TeamIndex::unkept(const std::string& path, const worker::FileIdentity& identity) {
    if (behind_) behind_->unkept(path, identity);
}

void TeamIndex::walked(const std::string& folder, std::vector<std::string> books) {
    if (behind_) behind_->walked(folder, std::move(books));
}

void TeamIndex::gone(const std::string& path) {
    if (behind_) behind_->gone(path);
}

void TeamIndex::end(bool completed) {
    // A run that met no workbook has not settled yet. The thread has to be finished before known_
    // is cleared, so this may wait, and may give the notice.
    settle();
    known_.clear();
    asking_ = false;
    if (behind_) behind_->end(completed);
}

TeamStats TeamIndex::stats() const {
    std::lock_guard lock(statsMutex_);
    return stats_;
}

std::string TeamIndex::freshness() const {
    // Works on a copy, so the mutex is not held while the text is put together.
    const TeamStats s = stats();
    if (!s.asked) return "the team index was not asked";
    std::string out = "the team index at " + s.where + ":";
    if (s.roots.empty()) return out + " no folder indexed yet";
    bool first = true;
    for (const RootFreshness& r : s.roots) {
        out += first ? " " : "; ";
        first = false;
        out += r.root + (r.walkCompleted.empty() ? " not walked to its end yet" : " walked " + r.walkCompleted);
    }
    return out;
}

}  // namespace veskaro::team
