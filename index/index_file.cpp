#include "index/index_file.h"

#include "index/trigram_tokenizer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace veskaro::index {

namespace {

// Another process (the window and the command line at once) may hold the write lock
// for one batch: a batch is short, and this is far longer.
constexpr int kBusyMilliseconds = 10'000;
// The steps of opening that another process's making of the file refuses at once.
constexpr int kBusyRetries = 100;
constexpr int kBusyRetryMilliseconds = 50;

const char* const kSchema = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE book(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL,
  modified INTEGER NOT NULL, changed INTEGER NOT NULL,
  code_page INTEGER NOT NULL,
  used INTEGER NOT NULL,
  outline BLOB NOT NULL,
  detail BLOB NOT NULL,
  bytes INTEGER NOT NULL);
CREATE INDEX book_used ON book(used);
CREATE TABLE chunk(id INTEGER PRIMARY KEY, data BLOB NOT NULL);
CREATE VIRTUAL TABLE search_text USING fts5(t, content='', detail=none, tokenize='veskaro_trigram');
CREATE VIRTUAL TABLE search_terms USING fts5vocab(search_text, instance);
)";

bool makeFolder(const std::string& folder, std::string& why) {
    std::error_code ec;
    std::filesystem::path p(folder);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "the folder " + folder + " cannot be made (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = folder + " is not a folder";
        return false;
    }
    // A folder of ours keeps others out, even when it was made with a wider mode.
    // Only others' rights are taken away: a folder the user made read-only stays so.
    if ((st.st_mode & 0077) != 0 && st.st_uid == ::geteuid()) ::chmod(folder.c_str(), st.st_mode & 0700);
    return true;
}

// Made before SQLite opens it, so it is the user's alone from the start; SQLite
// gives its log and shared-memory files the same mode.
bool makeFile(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "the file " + path + " cannot be made (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0077) != 0 && st.st_uid == ::geteuid()) ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

DbError failure(int code, std::string message) {
    DbError e;
    e.code = code;
    e.message = std::move(message);
    return e;
}

std::string metaValue(Database& db, const char* key, DbError& error) {
    Statement s = db.prepare("SELECT value FROM meta WHERE key = ?", error);
    if (error) return {};
    s.bind(1, std::string_view(key));
    const int rc = s.step();
    if (rc == SQLITE_ROW) return std::string(s.text(0));
    if (rc != SQLITE_DONE) error = ErrorOf(db.raw(), rc);
    return {};
}

enum class Check { Ours, Fresh, Other };

// What the file is: an index of this format, an empty file, or something else (what
// differs is in `why`).
Check checkFile(Database& db, const std::string& textVersion, std::string& why, DbError& error) {
    Statement s = db.prepare("PRAGMA application_id", error);
    if (error) return Check::Other;
    if (s.step() != SQLITE_ROW) {
        error = db.lastError();
        return Check::Other;
    }
    const std::int64_t id = s.integer(0);
    Statement tables = db.prepare("SELECT count(*) FROM sqlite_schema", error);
    if (error) return Check::Other;
    if (tables.step() != SQLITE_ROW) {
        error = db.lastError();
        return Check::Other;
    }
    if (id == 0 && tables.integer(0) == 0) return Check::Fresh;
    if (id != kApplicationId) {
        why = "it is not an index of this program";
        return Check::Other;
    }
    const std::string format = metaValue(db, "format", error);
    if (error) return Check::Other;
    if (format != kIndexFormat) {
        why = "it was made by another version of the program";
        return Check::Other;
    }
    if (metaValue(db, "text", error) != textVersion || error) {
        if (!error) why = "its texts were folded by another version of the text library";
        return Check::Other;
    }
    return Check::Ours;
}

DbError makeSchema(Database& db, const std::string& textVersion) {
    // auto_vacuum must be chosen before the first table: evicting then gives the
    // space back to the file system.
    if (DbError e = db.exec("PRAGMA auto_vacuum = INCREMENTAL")) return e;
    if (DbError e = db.exec("BEGIN IMMEDIATE")) return e;
    // Another process may have made it between the check and the lock.
    DbError error;
    std::string why;
    if (checkFile(db, textVersion, why, error) != Check::Fresh || error) {
        db.exec("ROLLBACK");
        return error;
    }
    DbError e = db.exec(kSchema);
    if (!e) e = db.exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    if (!e) {
        Statement put = db.prepare("INSERT INTO meta(key, value) VALUES (?, ?)", error);
        if (error) e = error;
        else {
            int rc = put.bind(1, std::string_view("format")).bind(2, std::string_view(kIndexFormat)).run();
            if (rc == SQLITE_OK) rc = put.bind(1, std::string_view("text")).bind(2, std::string_view(textVersion)).run();
            e = ErrorOf(db.raw(), rc);
        }
    }
    if (e) {
        db.exec("ROLLBACK");
        return e;
    }
    return db.exec("COMMIT");
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace

DbError OpenIndexConnection(Database& db, const std::string& path) {
    if (DbError e = db.open(path, false)) return e;
    if (DbError e = RegisterTrigramTokenizer(db)) return e;
    sqlite3_busy_timeout(db.raw(), kBusyMilliseconds);
    // Readers never wait for the writer, and a crash loses at most the batch written.
    if (DbError e = db.exec("PRAGMA journal_mode = WAL")) return e;
    if (DbError e = db.exec("PRAGMA synchronous = NORMAL")) return e;
    return {};
}


std::string DefaultIndexFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::string(cache) + "/veskaro";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.cache/veskaro";
    return {};
}

IndexFile OpenIndexFile(const std::string& folder, const std::string& textVersion, const std::string& fileName) {
    IndexFile out;
    std::string why;
    if (folder.empty()) {
        out.error = failure(SQLITE_CANTOPEN, "no cache folder is known (neither XDG_CACHE_HOME nor HOME is set)");
        return out;
    }
    if (!makeFolder(folder, why)) {
        out.error = failure(SQLITE_CANTOPEN, why);
        return out;
    }
    out.path = folder + "/" + fileName;
    const std::string damageMark = out.path + ".damaged";
    int busyTries = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!makeFile(out.path, why)) {
            out.error = failure(SQLITE_CANTOPEN, why);
            return out;
        }
        DbError error = OpenIndexConnection(out.db, out.path);
        Check check = Check::Other;
        if (!error) check = checkFile(out.db, textVersion, why, error);
        // While another program makes the file or turns it to WAL, some steps are
        // refused at once rather than waited for: they are tried again, a while.
        if (error.busy() && ++busyTries <= kBusyRetries) {
            out.db.close();
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryMilliseconds));
            --attempt;
            continue;
        }
        // A search that met damage left this mark behind, and said so then.
        bool saidBefore = false;
        if (!error && check == Check::Ours && ::access(damageMark.c_str(), F_OK) == 0) {
            check = Check::Other;
            saidBefore = true;
        }
        if (!error && check == Check::Fresh) error = makeSchema(out.db, textVersion);
        if (!error && check != Check::Other) return out;
        if (error && !error.damaged()) {
            out.db.close();
            out.error = error;
            return out;
        }
        if (error) why = "it is damaged (" + error.message + ")";
        out.db.close();
        if (attempt == 1) break;
        // Set aside, not deleted: it may be something the user wants to look at.
        const std::string aside = out.path + ".set-aside";
        if (std::rename(out.path.c_str(), aside.c_str()) != 0) {
            out.error = failure(SQLITE_CANTOPEN, "the index " + out.path + " cannot be used, as " + why +
                                                     ", and cannot be set aside (" + std::strerror(errno) + ")");
            return out;
        }
        removeFile(out.path + "-wal");
        removeFile(out.path + "-shm");
        removeFile(damageMark);
        if (!saidBefore)
            out.notice = "the index " + out.path + " was set aside as " + aside + ", as " + why + "; it is made anew";
    }
    out.error = failure(SQLITE_CANTOPEN, "the index " + out.path + " cannot be made anew");
    return out;
}

std::uint64_t IndexBytes(const std::string& path) {
    std::uint64_t total = 0;
    for (const char* suffix : {"", "-wal"}) {
        struct stat st {};
        if (::stat((path + suffix).c_str(), &st) == 0) total += static_cast<std::uint64_t>(st.st_size);
    }
    return total;
}

}  // namespace veskaro::index
