/*
 * Lays out the team index in PostgreSQL and reads back its state. InitSchema() makes or renews
 * tables, functions and roles in one transaction, and ReadStatus() asks what a desktop must know
 * before it searches. The matching runs in the server: veskaro.search builds one statement that
 * intersects the keywords' (book, sheet) pairs, so one keyword may be in a sheet's cells and
 * another in its shapes, then adds sheets found by name and joins them to every workbook under the
 * prefix. Both functions run with their owner's rights, so the reader role needs none on the
 * tables.
 */
#include "team/team_schema.h"

namespace veskaro::team {

namespace {

// Version 1. Paths compare byte by byte (COLLATE "C"), so a folder's workbooks are
// one range of the path index whatever the server's locale.
constexpr const char* kTablesV1 = R"sql(
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE SCHEMA IF NOT EXISTS veskaro;
CREATE TABLE veskaro.meta (key text PRIMARY KEY, value text NOT NULL);
CREATE TABLE veskaro.root (
    path text COLLATE "C" PRIMARY KEY,
    walk_started timestamptz,
    walk_completed timestamptz
);
CREATE TABLE veskaro.book (
    id bigserial PRIMARY KEY,
    path text COLLATE "C" NOT NULL UNIQUE,
    device bigint NOT NULL,
    inode bigint NOT NULL,
    size bigint NOT NULL,
    modified_ns bigint NOT NULL,
    changed_ns bigint NOT NULL,
    -- the desktop examines it whatever the keywords: it does not open, or it
    -- gives a message of its own
    examine boolean NOT NULL,
    examined timestamptz NOT NULL DEFAULT now()
);
-- kind: 'c' the texts of a run of a sheet's cells, 's' the sheet's shape texts,
-- 'n' the sheet's name; all lower-cased as the search compares them.
CREATE TABLE veskaro.part (
    book bigint NOT NULL REFERENCES veskaro.book ON DELETE CASCADE,
    sheet integer NOT NULL,
    kind "char" NOT NULL,
    text text NOT NULL
);
CREATE INDEX part_book ON veskaro.part (book);
CREATE INDEX part_text ON veskaro.part USING gin (text gin_trgm_ops);
)sql";

// A keyword's part of LIKE, its own wildcards taken literally.
constexpr const char* kFunctionsV1 = R"sql(
CREATE OR REPLACE FUNCTION veskaro.like_literal(piece text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
    SELECT quote_literal('%' || replace(replace(replace(piece, '\', '\\'), '%', '\%'), '_', '\_') || '%')
$$;

CREATE OR REPLACE FUNCTION veskaro.status()
RETURNS TABLE (schema_version integer, text_version text, root text, walk_completed text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT (SELECT value::integer FROM veskaro.meta WHERE key = 'schema_version'),
           (SELECT value FROM veskaro.meta WHERE key = 'text_version'),
           r.path,
           to_char(r.walk_completed AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS"Z"')
    FROM (SELECT 1) AS one LEFT JOIN veskaro.root AS r ON true
    ORDER BY r.path
$$;

-- request: {"text": bool, "names": bool, "keywords": [{"cell": [piece, ...],
-- "any": bool, "shape": text, "name": text}, ...]}, every text lower-cased as the
-- indexer lower-cased. A sheet may hold a hit when each keyword's pieces are all in
-- one run of its cells or the keyword is in its shapes' text, or when a keyword is
-- in its name. Every workbook the server knows under `prefix` is returned, so the
-- desktop can tell a workbook without hits from one the server does not know.
DROP FUNCTION IF EXISTS veskaro.search(text, jsonb);
CREATE FUNCTION veskaro.search(prefix text, request jsonb)
RETURNS TABLE (path text, size bigint, modified_ns bigint, changed_ns bigint, examine boolean, sheets integer[])
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    k jsonb;
    piece text;
    cond text;
    textual text := '';
    named text := '';
    hits text;
BEGIN
    IF coalesce((request->>'text')::boolean, false) THEN
        FOR k IN SELECT value FROM jsonb_array_elements(coalesce(request->'keywords', '[]')) LOOP
            cond := '';
            IF coalesce((k->>'any')::boolean, false) THEN
                cond := '(kind = ''c'')';
            ELSIF jsonb_array_length(coalesce(k->'cell', '[]')) > 0 THEN
                cond := '(kind = ''c''';
                FOR piece IN SELECT value FROM jsonb_array_elements_text(k->'cell') LOOP
                    cond := cond || ' AND text LIKE ' || veskaro.like_literal(piece);
                END LOOP;
                cond := cond || ')';
            END IF;
            IF coalesce(k->>'shape', '') <> '' THEN
                cond := CASE WHEN cond = '' THEN '' ELSE cond || ' OR ' END
                        || '(kind = ''s'' AND text LIKE ' || veskaro.like_literal(k->>'shape') || ')';
            END IF;
            IF cond = '' THEN
                cond := 'false';
            END IF;
            textual := CASE WHEN textual = '' THEN '' ELSE textual || ' INTERSECT ' END
                       || '(SELECT book, sheet FROM veskaro.part WHERE ' || cond || ')';
        END LOOP;
    END IF;
    IF coalesce((request->>'names')::boolean, false) THEN
        FOR k IN SELECT value FROM jsonb_array_elements(coalesce(request->'keywords', '[]')) LOOP
            IF coalesce(k->>'name', '') <> '' THEN
                named := CASE WHEN named = '' THEN '' ELSE named || ' OR ' END
                         || 'text LIKE ' || veskaro.like_literal(k->>'name');
            END IF;
        END LOOP;
        IF named <> '' THEN
            -- CASE keeps the planner from matching every cell text before it
            -- looks at the kind: names are a small share of the rows.
            named := '(SELECT book, sheet FROM veskaro.part WHERE kind = ''n'' AND '
                     || 'CASE WHEN kind = ''n'' THEN (' || named || ') ELSE false END)';
        END IF;
    END IF;
    hits := CASE
        WHEN textual <> '' AND named <> '' THEN '(' || textual || ') UNION ' || named
        WHEN textual <> '' THEN textual
        WHEN named <> '' THEN named
        ELSE 'SELECT NULL::bigint AS book, NULL::integer AS sheet WHERE false' END;
    RETURN QUERY EXECUTE
        'WITH hits AS (' || hits || '), '
        || 'grouped AS (SELECT book, array_agg(DISTINCT sheet ORDER BY sheet) AS sheets FROM hits GROUP BY book) '
        || 'SELECT b.path::text, b.size, b.modified_ns, b.changed_ns, b.examine, coalesce(g.sheets, ''{}''::integer[]) '
        || 'FROM veskaro.book AS b LEFT JOIN grouped AS g ON g.book = b.id '
        || 'WHERE b.path LIKE ' || quote_literal(replace(replace(replace(prefix, '\', '\\'), '%', '\%'), '_', '\_') || '%');
END
$$;
)sql";

// Roles and grants: made when missing, granted again each time (a grant given twice
// is one grant).
constexpr const char* kGrants = R"sql(
DO $$ BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'veskaro_indexer') THEN
        CREATE ROLE veskaro_indexer NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'veskaro_reader') THEN
        CREATE ROLE veskaro_reader NOLOGIN;
    END IF;
END $$;
-- The indexer's role owns the tables so that it may VACUUM ANALYZE them after
-- large changes.
ALTER TABLE veskaro.meta OWNER TO veskaro_indexer;
ALTER TABLE veskaro.root OWNER TO veskaro_indexer;
ALTER TABLE veskaro.book OWNER TO veskaro_indexer;
ALTER TABLE veskaro.part OWNER TO veskaro_indexer;
GRANT USAGE ON SCHEMA veskaro TO veskaro_indexer, veskaro_reader;
REVOKE ALL ON ALL TABLES IN SCHEMA veskaro FROM PUBLIC, veskaro_reader;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA veskaro FROM PUBLIC;
GRANT EXECUTE ON FUNCTION veskaro.status() TO veskaro_reader, veskaro_indexer;
GRANT EXECUTE ON FUNCTION veskaro.search(text, jsonb) TO veskaro_reader, veskaro_indexer;
GRANT EXECUTE ON FUNCTION veskaro.like_literal(text) TO veskaro_reader, veskaro_indexer;
)sql";

// Gives -1 with `error` set when a query fails, 0 when there is no meta table or no version row in
// it, and the stored version otherwise. InitSchema() takes 0 as the order to make the tables, so a
// failure must not be mistaken for it: callers look at `error` before the number.
int readVersion(PgConnection& db, PgError& error) {
    // to_regclass gives NULL for a table that does not exist, where naming the table in a query
    // would be an error. A new database is thus an ordinary answer here.
    PgResult r = db.exec(
        "SELECT to_regclass('veskaro.meta') IS NOT NULL", kSetupTimeout, error);
    if (error) return -1;
    // The second query names the meta table and would fail without it, so it is sent only once the
    // table is known to exist.
    if (r.text(0, 0) != "t") return 0;
    r = db.exec("SELECT value FROM veskaro.meta WHERE key = 'schema_version'", kSetupTimeout, error);
    if (error) return -1;
    return r.rows() == 0 ? 0 : static_cast<int>(r.integer(0, 0));
}

}  // namespace

// An empty text means the versions are equal, the only case in which a desktop goes on. The two
// messages differ in who has to act: were this program's version 2, a stored 3 asks for a newer
// program and a stored 1 for another --init on the server.
std::string SchemaMismatch(int version) {
    if (version == kSchemaVersion) return {};
    if (version > kSchemaVersion)
        return "the team index's schema is version " + std::to_string(version) + ", newer than this program's " +
               std::to_string(kSchemaVersion) + ": update this program";
    return "the team index's schema is version " + std::to_string(version) + ", older than this program's " +
           std::to_string(kSchemaVersion) + ": run veskaro-indexd --init";
}

// May be run again on a database already set up: the tables are made only at version 0, while
// functions, grants and the version row are renewed each time. Success is an empty PgError, and
// `done` collects lines on what was made or should be known, a warning among them.
PgError InitSchema(PgConnection& db, std::vector<std::string>& done) {
    PgError error;
    const int version = readVersion(db, error);
    if (error) return error;
    // Refused before anything is changed. Going on would replace a newer program's functions with
    // this one's and set the version back.
    if (version > kSchemaVersion) return {SchemaMismatch(version), "", false};
    // PostgreSQL takes back CREATE TABLE, CREATE FUNCTION and CREATE ROLE with the transaction, so
    // a failure at any step before the COMMIT leaves neither half a layout nor tables without
    // their version row.
    db.exec("BEGIN", kSetupTimeout, error);
    if (error) return error;
    // Takes the error by value and gives the ROLLBACK one of its own, so the first cause is what
    // the caller gets. On a closed connection nothing is sent; the server drops an open
    // transaction itself when its client is gone.
    auto fail = [&](PgError e) {
        PgError ignored;
        if (db.open()) db.exec("ROLLBACK", kSetupTimeout, ignored);
        return e;
    };
    if (version == 0) {
        // These are plain CREATE TABLE statements, which fail on tables that exist, hence the test
        // for version 0. Of the indexes, part_book serves the cascade when a workbook is deleted,
        // as PostgreSQL makes no index for a foreign key by itself. part_text serves LIKE with a
        // wildcard in front, but a piece shorter than three characters gives it no trigram to look
        // up.
        db.exec(kTablesV1, kSetupTimeout, error);
        if (error) return fail(error);
        done.push_back("made the team index's tables (schema version 1)");
    }
    // Later layouts add their steps here, each from the version before.
    db.exec(kFunctionsV1, kSetupTimeout, error);
    // The grants have to follow the functions, which they name by signature. They are needed on
    // each run: the search function is dropped and made anew, which loses its grants, and a new
    // function may be executed by PUBLIC until that is revoked. Inside the script the REVOKE
    // therefore stands before the GRANTs.
    if (!error) db.exec(kGrants, kSetupTimeout, error);
    // From the second run on the row exists, so the insert turns into an update. Only
    // schema_version is written; a text_version row in the same table stays as it is.
    if (!error)
        db.exec("INSERT INTO veskaro.meta VALUES ('schema_version', $1) "
                "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                {std::to_string(kSchemaVersion)}, kSetupTimeout, error);
    if (error) return fail(error);
    db.exec("COMMIT", kSetupTimeout, error);
    if (error) return error;
    // Said after the COMMIT, when the grants are in force.
    done.push_back(std::string("granted the roles ") + kIndexerRole + " (writes) and " + kReaderRole +
                   " (asks; the stored texts are not theirs to read)");
    // Asked after the COMMIT because it is advice only: an error here is passed over and the
    // set-up still counts as done. The sample is a word in non-ASCII letters, and "t" means that
    // pg_trgm found no trigram in it under this database's LC_CTYPE.
    const PgResult trgm = db.exec("SELECT show_trgm('請求書') = '{}', current_setting('lc_ctype')", kSetupTimeout, error);
    if (!error && trgm.rows() == 1 && trgm.text(0, 0) == "t")
        done.push_back("warning: the database's LC_CTYPE " + std::string(trgm.text(0, 1)) +
                       " makes no trigrams of non-ASCII letters, so keywords in such text scan the whole table: "
                       "make the database with a UTF-8 LC_CTYPE (CREATE DATABASE ... LC_CTYPE 'C.UTF-8')");
    return {};
}

// Gives nullopt with `error` set whenever there is no usable status. The versions are not compared
// here; the caller does that, so that it can say which side is behind.
std::optional<ServerStatus> ReadStatus(PgConnection& db, std::chrono::milliseconds timeout, PgError& error) {
    PgResult r = db.exec("SELECT * FROM veskaro.status()", timeout, error);
    // Only the message is replaced. The connectionLost mark stays as exec() gave it, and
    // TeamIndex::ask() needs it to decide on a second attempt. 42501 is PostgreSQL's code for a
    // missing privilege; other errors keep their own message.
    if (error) {
        // 42883: no such function; 3F000: no such schema.
        if (error.sqlState == "42883" || error.sqlState == "3F000")
            error.message = "the server holds no team index (run veskaro-indexd --init)";
        else if (error.sqlState == "42501")
            error.message = "this role may not ask the team index (grant it " + std::string(kReaderRole) + ")";
        return std::nullopt;
    }
    ServerStatus status;
    // The functions can be there while meta has no schema_version row, and the version column is
    // then NULL. The row count is tested first, since isNull() needs a row to look at.
    if (r.rows() == 0 || r.isNull(0, 0)) {
        // Marked as no lost connection, so the caller does not connect again for an answer that
        // would be the same.
        error = {"the server's team index has no schema version (run veskaro-indexd --init)", "", false};
        return std::nullopt;
    }
    // The versions are repeated on every row, so the first one is enough.
    status.schemaVersion = static_cast<int>(r.integer(0, 0));
    status.textVersion = std::string(r.text(0, 1));
    // The function's LEFT JOIN gives a row even when no folder is indexed. Two roots give two rows
    // with the same versions and different paths; no root gives one row with a NULL path, which is
    // skipped here and leaves `roots` empty.
    for (int i = 0; i < r.rows(); ++i)
        if (!r.isNull(i, 2)) status.roots.push_back({std::string(r.text(i, 2)), std::string(r.text(i, 3))});
    return status;
}

}  // namespace veskaro::team
