# Sourced after index_test_lib.sh (which gives $work, $as_user and cleanup): a
# throwaway PostgreSQL cluster for the team index, in $work/pg on a free loopback
# port, stopped when the script ends whatever happens. As root the server runs as
# nobody (the server refuses root). Sets $pg_port, $pg_sock, $admin_db, $indexer_db
# and $desk_db (connection strings; the passwords are in $work/pgpass-*), and
# run_as_desk / run_indexd.

pg_bin="${PG_BIN:-/usr/lib/postgresql/15/bin}"
if [[ ! -x "$pg_bin/initdb" ]]; then
    cannot_run "PostgreSQL's server programs are not in $pg_bin (Debian package postgresql-15)"
fi
pg_dir="$work/pg"
pg_sock="$work/pg-sock"
mkdir -p "$pg_dir" "$pg_sock"
pg_as=()
if (( EUID == 0 )); then
    pg_as=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    chown "$(id -u nobody):$(id -g nobody)" "$pg_dir" "$pg_sock"
    chmod 755 "$work"
fi

pg_stop() {
    if [[ -f "$pg_dir/data/postmaster.pid" ]]; then
        "${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w stop > /dev/null || true
    fi
}
pg_start() {
    "${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w -t 60 \
        -o "-k $pg_sock -p $pg_port -c listen_addresses=127.0.0.1 -c fsync=off" start > /dev/null
}
# The cluster stops before index_test_lib's cleanup removes its folder.
eval "$(declare -f cleanup | sed '1s/cleanup/index_cleanup/')"
cleanup() {
    pg_stop
    index_cleanup
}

# Trigrams are made of the characters LC_CTYPE calls letters: under C only ASCII
# ones, and a Japanese keyword would scan the table. Paths compare byte by byte
# whatever the collation.
pg_port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
echo "admin-secret" > "$pg_dir/pwfile"
chmod 644 "$pg_dir/pwfile"
"${pg_as[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U veskaro_admin --pwfile="$pg_dir/pwfile" -E UTF8 --lc-collate=C --lc-ctype=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 > "$pg_dir/initdb.log"
pg_start

admin_db="host=$pg_sock port=$pg_port user=veskaro_admin dbname=postgres"
"$pg_bin/../bin/psql" -v ON_ERROR_STOP=1 -q "$admin_db" -c "CREATE DATABASE team" > /dev/null
admin_db="host=$pg_sock port=$pg_port user=veskaro_admin dbname=team"
indexer_db="host=127.0.0.1 port=$pg_port user=indexer dbname=team"
desk_db="host=127.0.0.1 port=$pg_port user=desk dbname=team"

psql_admin() { psql -v ON_ERROR_STOP=1 -q -X "$admin_db" "$@"; }

# The passwords as the programs read them: from a password file of the user's own.
pgpass() {  # pgpass FILE USER PASSWORD
    echo "127.0.0.1:$pg_port:team:$2:$3" > "$1"
    chmod 600 "$1"
    if (( ${#as_user[@]} > 0 )); then chown "$(id -u nobody):$(id -g nobody)" "$1"; fi
}
pgpass "$work/pgpass-indexer" indexer indexer-secret
pgpass "$work/pgpass-desk" desk desk-secret
pgpass "$work/pgpass-wrong" desk not-the-password

make_roles() {
    psql_admin -c "CREATE ROLE indexer LOGIN PASSWORD 'indexer-secret' IN ROLE veskaro_indexer" \
        -c "CREATE ROLE desk LOGIN PASSWORD 'desk-secret' IN ROLE veskaro_reader"
}

run_indexd() {  # run_indexd ARGS... (as the indexer's login)
    PGPASSFILE="$work/pgpass-indexer" timeout 600 "$indexd_bin" --database "$indexer_db" "$@"
}
