#pragma once
// A thin hold on a PostgreSQL connection (libpq): the connection as a value that
// closes itself, results as values, failures as a message with the server's own
// words. Every query has a deadline of its own, kept on this side of the wire:
// a server that went away or a network that was cut ends the wait, not the user's
// patience.
#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro::team {

struct PgError {
    std::string message;
    std::string sqlState;  // five characters from the server; empty when none answered
    bool connectionLost = false;
    explicit operator bool() const { return !message.empty(); }
};

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult* result) : result_(result, &PQclear) {}
    int rows() const { return result_ ? PQntuples(result_.get()) : 0; }
    int columns() const { return result_ ? PQnfields(result_.get()) : 0; }
    bool isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    std::string_view text(int row, int column) const {
        return {PQgetvalue(result_.get(), row, column),
                static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
    }
    std::int64_t integer(int row, int column) const;

private:
    std::shared_ptr<PGresult> result_;
};

class PgConnection {
public:
    PgConnection() = default;
    ~PgConnection();
    PgConnection(PgConnection&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }
    PgConnection& operator=(PgConnection&& other) noexcept;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // `conninfo`: a libpq connection string or URL. The password comes from it,
    // ~/.pgpass or the libpq environment. `connectSeconds` bounds the connection's
    // setup (at least 2: libpq's own floor).
    static PgConnection Connect(const std::string& conninfo, int connectSeconds, const std::string& applicationName,
                                PgError& error);

    bool open() const { return conn_ != nullptr; }
    // Whether the connection is still there, as far as libpq knows.
    bool healthy() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
    void close();

    // Runs one statement with text parameters; waits at most `timeout`, after which
    // the query is cancelled and the connection closed.
    PgResult exec(std::string_view sql, const std::vector<std::optional<std::string>>& params,
                  std::chrono::milliseconds timeout, PgError& error);
    PgResult exec(std::string_view sql, std::chrono::milliseconds timeout, PgError& error) {
        return exec(sql, {}, timeout, error);
    }
    // COPY ... FROM STDIN with `data` in COPY's text format.
    PgError copyIn(std::string_view sql, std::string_view data, std::chrono::milliseconds timeout);

    // Where the connection goes, for messages: "host:port/database".
    std::string where() const;

private:
    PgError failure(const char* what);
    bool waitFor(bool writing, std::chrono::steady_clock::time_point deadline);
    PgResult collect(std::chrono::steady_clock::time_point deadline, PgError& error);

    PGconn* conn_ = nullptr;
};

// Whether a connection string or URL holds a password:
// a password belongs in ~/.pgpass or the libpq environment, never in a setting or
// on a command line that every process may read.
bool ConnInfoHasPassword(const std::string& conninfo);

// A value written into COPY's text format: backslash, tab, newline and carriage
// return escaped.
void AppendCopyText(std::string& out, std::string_view value);

}  // namespace veskaro::team
