#pragma once
// A thin hold on SQLite: a connection and its statements as values that close
// themselves, and failures as a code with SQLite's own message. Nothing here
// throws; every call says whether it went through.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskaro::index {

struct DbError {
    int code = SQLITE_OK;  // the extended result code
    std::string message;

    explicit operator bool() const { return code != SQLITE_OK; }
    int primary() const { return code & 0xFF; }
    // The file is not a database of ours, or its pages do not add up.
    bool damaged() const { return primary() == SQLITE_CORRUPT || primary() == SQLITE_NOTADB; }
    // Nothing can be written here now: full, read-only, over a size limit, gone.
    bool cannotWrite() const {
        const int p = primary();
        return p == SQLITE_FULL || p == SQLITE_READONLY || p == SQLITE_IOERR || p == SQLITE_CANTOPEN ||
               p == SQLITE_PERM;
    }
    bool busy() const { return primary() == SQLITE_BUSY || primary() == SQLITE_LOCKED; }
};

class Statement;

class Database {
public:
    Database() = default;
    ~Database();
    Database(Database&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    DbError open(const std::string& path, bool create);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    DbError exec(const char* sql);
    Statement prepare(std::string_view sql, DbError& error);
    DbError lastError() const;
    sqlite3* raw() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return stmt_ != nullptr; }
    Statement& bind(int at, std::int64_t v) {
        sqlite3_bind_int64(stmt_, at, v);
        return *this;
    }
    Statement& bind(int at, std::string_view text) {
        sqlite3_bind_text(stmt_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int at, std::string_view bytes) {
        sqlite3_bind_blob(stmt_, at, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or a failure code.
    int step() { return sqlite3_step(stmt_); }
    // Runs a statement that gives no rows; SQLITE_DONE comes back as SQLITE_OK.
    int run() {
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string_view text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
    }
    std::string_view blob(int col) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The error a code from `db` stands for.
DbError ErrorOf(sqlite3* db, int code);

}  // namespace veskaro::index
