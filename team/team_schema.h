#pragma once
// The team index's tables, roles and functions on the server, made and brought up
// to date by the indexer's --init. The desktops' role may call two functions and
// nothing else: one says what the server holds and how fresh it is, the other
// returns, for a folder and the keywords, each workbook the server knows there and
// the sheets that may hold a hit. The stored texts never leave the server.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "team/pg_db.h"

namespace veskaro::team {

// The layout this program reads and writes. A database of an older one is brought
// up by --init; a program meets a newer one only to refuse it.
inline constexpr int kSchemaVersion = 1;
// Roles the database's administrator grants to login roles: the indexer's writes,
// the desktops' only asks.
inline constexpr const char* kIndexerRole = "veskaro_indexer";
inline constexpr const char* kReaderRole = "veskaro_reader";

// Statements of setting up wait this long: making the trigram index of a large
// table takes minutes.
inline constexpr std::chrono::milliseconds kSetupTimeout{30 * 60 * 1000};

struct RootFreshness {
    std::string root;           // as the server names it
    std::string walkCompleted;  // the start of its last whole walk, ISO 8601; empty: none yet
};

struct ServerStatus {
    int schemaVersion = 0;
    std::string textVersion;  // how the indexer lower-cased and folded the texts
    std::vector<RootFreshness> roots;
};

// Makes or updates the schema, the roles and the grants; says what it did in
// `done`. Refuses a newer schema.
PgError InitSchema(PgConnection& db, std::vector<std::string>& done);

// What the server holds; an error when there is no team index or one of another
// layout (the message says which, and what to do).
std::optional<ServerStatus> ReadStatus(PgConnection& db, std::chrono::milliseconds timeout, PgError& error);

// Why a program of this version cannot use a schema of `version`; empty when it can.
std::string SchemaMismatch(int version);

}  // namespace veskaro::team
