/*
 * Carries out the SQLite calls that need more than one step: opening, running SQL, preparing
 * statements and moving ownership. A handle has one owner, as a move empties its source, and
 * failures come back as DbError values read from the connection right after the call.
 */
#include "index/sqlite_db.h"

namespace veskaro::index {

DbError ErrorOf(sqlite3* db, int code) {
    if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) return {};
    DbError e;
    e.code = db ? sqlite3_extended_errcode(db) : code;
    // The connection's extended code is kept only if its low byte agrees: 266 (a read error) fits
    // 10, SQLITE_IOERR, since 266 & 0xFF is 10.
    if ((e.code & 0xFF) != (code & 0xFF)) e.code = code;
    e.message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return e;
}

Database::~Database() { close(); }

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        db_ = other.db_;
        other.db_ = nullptr;
    }
    return *this;
}

DbError Database::open(const std::string& path, bool create) {
    close();
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails; its message must be read before
        // close() lets it go.
        DbError e = ErrorOf(db_, rc);
        close();
        return e;
    }
    sqlite3_extended_result_codes(db_, 1);
    return {};
}

void Database::close() {
    // With statements still unfinalized, SQLite puts off freeing the connection until the last one
    // goes.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

DbError Database::exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    DbError e;
    if (rc != SQLITE_OK) {
        e.code = sqlite3_extended_errcode(db_);
        if ((e.code & 0xFF) != (rc & 0xFF)) e.code = rc;
        e.message = message ? message : sqlite3_errstr(rc);
    }
    sqlite3_free(message);
    return e;
}

Statement Database::prepare(std::string_view sql, DbError& error) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                      nullptr);
    error = ErrorOf(db_, rc);
    // On failure stmt is null, so the Statement is not valid().
    return Statement(stmt);
}

DbError Database::lastError() const { return ErrorOf(db_, sqlite3_errcode(db_)); }

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

}  // namespace veskaro::index
