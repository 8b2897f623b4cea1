/*
 * Runs SQL over one libpq connection in non-blocking mode, so that each wait is a poll bounded by
 * a deadline. Connect opens the connection; exec and copyIn send a statement and leave flushing
 * and reading to collect, which waits through waitFor. Errors travel as PgError values, and an
 * empty message means success. A timeout or a lost connection closes the handle, so a caller has
 * to connect again before the next statement. The remaining functions inspect connection strings
 * and escape text for COPY.
 */
#include "team/pg_db.h"

#include <poll.h>

#include <charconv>
#include <string>

namespace veskaro::team {

std::int64_t PgResult::integer(int row, int column) const {
    const std::string_view t = text(row, column);
    std::int64_t v = 0;
    // A failed parse leaves v at 0, so SQL NULL, which libpq hands out as empty text, reads as 0
    // too; isNull tells the two apart.
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

PgConnection::~PgConnection() { close(); }

PgConnection& PgConnection::operator=(PgConnection&& other) noexcept {
    // Without this test a self-assignment would close the very connection it is meant to keep.
    if (this != &other) {
        close();
        conn_ = other.conn_;
        other.conn_ = nullptr;
    }
    return *this;
}

void PgConnection::close() {
    // PQfinish is also due for a connection that failed to open. The pointer is cleared so that a
    // second close does nothing; collect relies on this after failure() has already closed.
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
}

namespace {

std::string trimmed(const char* message) {
    std::string out = message ? message : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    // libpq's messages may span lines ("connection to server ... failed: ...\n\tIs
    // the server running ..."): one line is said.
    for (char& c : out)
        if (c == '\n' || c == '\t') c = ' ';
    return out;
}

}  // namespace

PgConnection PgConnection::Connect(const std::string& conninfo, int connectSeconds, const std::string& applicationName,
                                   PgError& error) {
    const std::string timeout = std::to_string(connectSeconds < 2 ? 2 : connectSeconds);
    // The caller's string first, expanded; the bounds after it, so they hold whatever
    // it says.
    const char* keys[] = {"dbname", "fallback_application_name", "connect_timeout", nullptr};
    const char* values[] = {conninfo.c_str(), applicationName.c_str(), timeout.c_str(), nullptr};
    PgConnection c;
    // The 1 lets libpq expand dbname as a whole connection string or URL. Of a keyword given twice
    // the later one holds, which is why the order of the arrays matters.
    c.conn_ = PQconnectdbParams(keys, values, 1);
    if (!c.conn_) {
        error = {"out of memory", "", true};
        return c;
    }
    if (PQstatus(c.conn_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before close() frees it.
        error = {trimmed(PQerrorMessage(c.conn_)), "", true};
        c.close();
        return c;
    }
    // The server's notices (a shutdown's warning, VACUUM's chatter) would go to
    // standard error in between a search's rows: what matters comes back as errors.
    PQsetNoticeProcessor(c.conn_, [](void*, const char*) {}, nullptr);
    // Sending never blocks: every wait is a poll with the query's deadline.
    PQsetnonblocking(c.conn_, 1);
    return c;
}

std::string PgConnection::where() const {
    if (!conn_) return {};
    std::string host = PQhost(conn_) ? PQhost(conn_) : "";
    // libpq gives a Unix socket's directory as the host: /tmp with port 5432 and database app
    // reads "socket /tmp:5432/app".
    if (!host.empty() && host.front() == '/') host = "socket " + host;
    return host + ":" + (PQport(conn_) ? PQport(conn_) : "") + "/" + (PQdb(conn_) ? PQdb(conn_) : "");
}

PgError PgConnection::failure(const char* what) {
    // Both the text and the status are read before close(), which frees what they come from. An
    // error on a connection that still stands leaves it open.
    PgError e{std::string(what) + ": " + trimmed(PQerrorMessage(conn_)), "", PQstatus(conn_) != CONNECTION_OK};
    if (e.connectionLost) close();
    return e;
}

bool PgConnection::waitFor(bool writing, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Less than a millisecond left rounds down to 0 and counts as expired.
    if (left.count() <= 0) return false;
    pollfd p{PQsocket(conn_), static_cast<short>(writing ? POLLOUT : POLLIN), 0};
    const int n = poll(&p, 1, static_cast<int>(left.count()));
    // True only means "look again": an interrupted poll counts as well, and the callers' loops ask
    // libpq anew and come back with the time that remains.
    return n > 0 || (n < 0 && errno == EINTR);
}

PgResult PgConnection::collect(std::chrono::steady_clock::time_point deadline, PgError& error) {
    while (true) {
        // PQflush gives 1 while bytes are still unsent, 0 once all are out and -1 on failure. In
        // non-blocking mode the query may still sit in libpq's buffer here.
        const int f = PQflush(conn_);
        if (f == 0) break;
        if (f < 0 || !waitFor(true, deadline)) {
            error = f < 0 ? failure("sending the query") : PgError{"no answer in time", "", true};
            close();
            return {};
        }
    }
    PgResult last;
    while (true) {
        while (PQisBusy(conn_)) {
            if (!waitFor(false, deadline)) {
                error = {"no answer from the server in time", "", true};
                close();
                return {};
            }
            if (!PQconsumeInput(conn_)) {
                error = failure("reading the answer");
                return {};
            }
        }
        PGresult* r = PQgetResult(conn_);
        // Null marks the end of the command. libpq accepts no new query before that, so results
        // are read on even after an error.
        if (!r) break;
        const ExecStatusType status = PQresultStatus(r);
        // The server now waits for rows. PQgetResult would keep returning this same state, so the
        // loop has to be left here for copyIn to send its data.
        if (status == PGRES_COPY_IN) return PgResult(r);
        // The first error is kept; later results of the same script do not overwrite it. Of
        // several good results the last one is returned.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !error) {
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            error = {trimmed(PQresultErrorMessage(r)), state ? state : "", PQstatus(conn_) != CONNECTION_OK};
        }
        last = PgResult(r);
    }
    if (error.connectionLost) close();
    return last;
}

PgResult PgConnection::exec(std::string_view sql, const std::vector<std::optional<std::string>>& params,
                            std::chrono::milliseconds timeout, PgError& error) {
    error = {};
    if (!conn_) {
        error = {"not connected", "", true};
        return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<const char*> values;
    // The pointers refer to strings owned by params, which outlives the send call. An empty
    // optional becomes a null pointer, which libpq sends as SQL NULL.
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    const std::string statement(sql);
    // Without parameters the simple protocol runs scripts of many statements too.
    const int sent = values.empty() ? PQsendQuery(conn_, statement.c_str())
                                    : PQsendQueryParams(conn_, statement.c_str(), static_cast<int>(values.size()),
                                                        nullptr, values.data(), nullptr, nullptr, 0);
    if (!sent) {
        error = failure("sending the query");
        return {};
    }
    return collect(deadline, error);
}

PgError PgConnection::copyIn(std::string_view sql, std::string_view data, std::chrono::milliseconds timeout) {
    PgError error;
    if (!conn_) return {"not connected", "", true};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::string statement(sql);
    if (!PQsendQuery(conn_, statement.c_str())) return failure("sending COPY");
    collect(deadline, error);
    if (error) return error;
    // Sent in pieces, so a full socket is waited on rather than buffered whole.
    constexpr std::size_t kPiece = 1 << 16;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t n = std::min(kPiece, data.size() - at);
        const int rc = PQputCopyData(conn_, data.data() + at, static_cast<int>(n));
        if (rc < 0) return failure("sending rows");
        // 0 means the piece was not taken, so `at` stays and the same piece is offered again once
        // the socket has room.
        if (rc == 0) {
            if (!waitFor(true, deadline)) {
                close();
                return {"no room to send in time", "", true};
            }
            PQflush(conn_);
            continue;
        }
        at += n;
    }
    while (true) {
        const int rc = PQputCopyEnd(conn_, nullptr);
        if (rc < 0) return failure("ending COPY");
        if (rc == 1) break;
        if (!waitFor(true, deadline)) {
            close();
            return {"no room to send in time", "", true};
        }
    }
    // The end mark may still be buffered; this second collect flushes it and reads the server's
    // verdict on the rows, such as a violated constraint.
    collect(deadline, error);
    return error;
}

bool ConnInfoHasPassword(const std::string& conninfo) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
    if (message) PQfreemem(message);
    if (!options) return false;  // unreadable: libpq says why when it connects
    bool has = false;
    // The parser fills in only what the string itself says, so a password from the environment or
    // ~/.pgpass is not seen here. An empty password counts as none.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string_view(o->keyword) == "password" && o->val && *o->val) has = true;
    PQconninfoFree(options);
    return has;
}

void AppendCopyText(std::string& out, std::string_view value) {
    for (const char c : value) {
        // A raw tab would end the column and a raw newline the row. The backslash is doubled so
        // that the text's own backslashes are not read as escapes.
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

}  // namespace veskaro::team
