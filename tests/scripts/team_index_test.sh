#!/usr/bin/env bash
# A search through the team index must be the search that reads every workbook: the
# same rows byte for byte, hit places, messages and exit status, for every kind of
# keyword, after workbooks change under the indexer and again once it walked them,
# and for a user the file server keeps out of a workbook. When the server cannot be
# asked the search reads the files, says so in one line and does not wait.
# Each run starts a throwaway PostgreSQL cluster of its own.
#   team_index_test.sh PATH/TO/veskaro-grep PATH/TO/veskaro-indexd CORPUS_DIR [GROUP...]
# Groups: queries changes access faults (all when none is named). Exit 77: a tool
# the test needs is not installed.
set -euo pipefail
grep_bin="$(realpath "$1")"
indexd_bin="$(realpath "$2")"
corpus="$3"
shift 3
groups=("$@")
(( ${#groups[@]} > 0 )) || groups=(queries changes access faults)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/index_test_lib.sh"
source "$here/team_cluster_lib.sh"
make_trees

# The indexer's root is the tree; the desktop sees it through a link of its own, as
# a mount elsewhere: the server's paths are mapped to the desktop's.
mount="$work/mnt"
ln -s "$tree" "$mount"
team=(--server "$desk_db" --server-root "$tree=$mount")

"$indexd_bin" --database "$admin_db" --init 2> "$out/init.log" || { cat "$out/init.log" >&2; exit 1; }
make_roles
index_tree() {
    if ! run_indexd --once --root "$tree" 2> "$out/indexd.log"; then
        fail "the indexer's pass failed"
        cat "$out/indexd.log" >&2
    fi
}
index_tree

# search NAME ARGS...: as the desktop's user, with its own password file; stdout,
# stderr, the exit status and the milliseconds taken kept as $out/NAME.{out,err,rc,ms}.
# With $index_dir set the search goes through the local index kept there.
search() {
    local name="$1" rc=0 started
    local -a index=(--no-index)
    [[ -z "${index_dir:-}" ]] || index=(--index-dir "$index_dir")
    shift
    started="$(date +%s%N)"
    "${as_user[@]}" env PGPASSFILE="${pgpassfile:-$work/pgpass-desk}" HOME="$work" \
        timeout "$run_timeout" "$grep_bin" -j "$jobs" "${index[@]}" "$@" > "$out/$name.out" 2> "$out/$name.err" || rc=$?
    echo "$rc" > "$out/$name.rc"
    echo $(( ($(date +%s%N) - started) / 1000000 )) > "$out/$name.ms"
}

# same_as_full NAME CASE: the search kept as NAME gave the rows, exit status and
# messages of the one kept as full; the team and local index's own lines are left
# out of the comparison.
same_as_full() {
    local name="$1" case="$2"
    cmp -s "$out/full.out" "$out/$name.out" || { fail "$case: other rows"; diff "$out/full.out" "$out/$name.out" | head -5 >&2; }
    cmp -s "$out/full.rc" "$out/$name.rc" || fail "$case: exit $(cat "$out/$name.rc"), $(cat "$out/full.rc") reading the files"
    grep -v -e '^veskaro-grep: team index: ' -e '^veskaro-grep: index: ' "$out/$name.err" > "$out/$name.err.rest" || true
    cmp -s "$out/full.err" "$out/$name.err.rest" || { fail "$case: other messages"; diff "$out/full.err" "$out/$name.err.rest" | head -5 >&2; }
}

# same_as_full_read CASE OPTIONS KEYWORDS [TEAM_LINES]: the search through the
# server gives what a read of every file gives; the team's own lines (none, unless
# the case expects its one line of falling back) are left out of the comparison.
same_as_full_read() {
    local case="$1" options="$2" words="$3" lines="${4:-0}"
    local -a opts=() kw=()
    read -r -a opts <<< "$options"
    read -r -a kw <<< "$words"
    search full "${opts[@]}" -- "${kw[@]}" "$mount"
    search team "${team[@]}" "${opts[@]}" -- "${kw[@]}" "$mount"
    same_as_full team "$case, through the server"
    local said
    said="$(grep -c 'veskaro-grep: team index: ' "$out/team.err" || true)"
    [[ "$said" == "$lines" ]] || { fail "$case: $said team index lines, $lines expected"; cat "$out/team.err" >&2; }
}

# Options (blank-separated) and keywords.
queries=(
    $'\tq'                                  # one letter: no trigram
    $'\t請求'                               # two characters
    $'\tquetzal 請求書'                     # both in one sheet
    $'\tquet*l'
    $'\t?etz'
    $'\tＱＵＥＴＺＡＬ'                    # full width folds to the ASCII planted
    $'\t2008/1/1'                           # a date cell, by its shown text
    $'\t"quetzal & co"'
    $'\t100%'                               # LIKE's own wildcard, literal here
    $'\ta_b'
    $'\tzzqxwvnowhere'
    $'--no-text --sheet-names\t集計 Sheet1'
    $'--file-names\tbook_003 請求書'
    $'--where --sheet-names --file-names\tquetzal 請求書 data'
    $'--json\tＱＵＥＴＺＡＬ'
    $'-l --full-path\t売上'
)

run_queries() {  # run_queries LABEL
    local q options words
    for q in "${queries[@]}"; do
        IFS=$'\t' read -r options words <<< "$q"
        same_as_full_read "$1: [$options] $words" "--where $options" "$words"
    done
}

group_queries() {
    run_queries queries
    # What the server answered for: every workbook it holds was either passed over or
    # read, and it knew them all.
    search stats --stats "${team[@]}" quetzal "$mount"
    grep -q 'passed over [1-9]' "$out/stats.err" || fail "queries: the server passed nothing over: $(grep stats "$out/stats.err")"
    grep -q "$tree walked 20" "$out/stats.err" || fail "queries: --stats does not say when the server's walk ended"
    # With the local index behind it, the rows, hit places, messages and exit status
    # are the same again, the first time (the local index is made) and the second
    # (it answers).
    user_dir "$work/ix"
    search full --where quetzal "$mount"
    local round
    for round in making answering; do
        index_dir="$work/ix" search behind "${team[@]}" --where quetzal "$mount"
        same_as_full behind "queries: the local index behind the server ($round)"
    done
}

group_changes() {
    local books
    mapfile -t books < <(cd "$tree" && find bench -name '*.xls*' | sort)
    # Rewritten with another's content, removed, added, and rewritten keeping size
    # and modification time: the desktop judges each by what is on disk now.
    cp "$tree/${books[1]}" "$tree/${books[0]}"
    rm "$tree/${books[2]}"
    cp "$tree/${books[3]}" "$tree/bench/added quetzal.xlsx"
    local kept="$tree/${books[4]}" stamp
    stamp="$(stat -c %y "$kept")"
    python3 - "$kept" <<'PY'
import sys
p = sys.argv[1]
data = bytearray(open(p, 'rb').read())
data[len(data) // 2] ^= 0xFF  # same size, other bytes
open(p, 'wb').write(data)
PY
    touch -d "$stamp" "$kept"
    run_queries "changed, not walked"
    index_tree
    run_queries "changed and walked"
    search stats --stats "${team[@]}" quetzal "$mount"
    grep -q 'not known to the server 0' "$out/stats.err" || fail "changes: after a walk the server still lacks workbooks: $(grep 'team index:' "$out/stats.err")"
}

group_access() {
    # A workbook the desktop's user may not read, though the indexer did: no hit of it
    # is shown, as a full read shows none.
    local secret
    secret="$(grep -rl --include='*.xlsx' -e . "$tree/bench" | head -1)"
    search before quetzal "$mount"
    chmod 000 "$secret"
    if "${as_user[@]}" test -r "$secret"; then
        cannot_run_part "the searching user can read any file: the unreadable workbook case is skipped"
    else
        same_as_full_read "unreadable workbook" "--where" "quetzal"
        same_as_full_read "unreadable workbook" "--where" "q"
        grep -qF "$(basename "$secret")" "$out/team.err" || fail "access: the unreadable workbook is not named as unopened"
    fi
    chmod 644 "$secret"
    # The desktops' role asks; it never reads the stored texts.
    local denied
    for denied in "SELECT text FROM veskaro.part LIMIT 1" "SELECT path FROM veskaro.book LIMIT 1" \
                  "DELETE FROM veskaro.book"; do
        if PGPASSFILE="$work/pgpass-desk" psql -X -q "$desk_db" -c "$denied" > "$out/psql.out" 2>&1; then
            fail "access: the desktops' role may run: $denied"
        elif ! grep -q 'permission denied' "$out/psql.out"; then
            fail "access: $denied failed otherwise: $(cat "$out/psql.out")"
        fi
    done
    PGPASSFILE="$work/pgpass-desk" psql -X -q -t "$desk_db" \
        -c "SELECT count(*) FROM veskaro.search('$tree/', '{\"text\":true,\"keywords\":[{\"cell\":[\"quetzal\"]}]}')" \
        > "$out/psql.out" || fail "access: the desktops' role cannot ask"
}

# falls_back_within LIMIT CASE: the last search through the server took at most
# LIMIT seconds more than the full read beside it (the machine may be busy).
falls_back_within() {
    local extra=$(( $(cat "$out/team.ms") - $(cat "$out/full.ms") ))
    (( extra <= $1 * 1000 )) || fail "$2: falling back took $extra ms more than a full read, more than $1 s"
}

group_faults() {
    local free
    free="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    # Server down (nothing listens), wrong password, a server that does not answer:
    # the files answer, one line says why, and no wait past the connect timeout.
    team=(--server "host=127.0.0.1 port=$free dbname=team user=desk" --server-root "$tree=$mount")
    same_as_full_read "server down" "" "quetzal" 1
    falls_back_within 2 "server down"
    team=(--server "$desk_db" --server-root "$tree=$mount")
    pgpassfile="$work/pgpass-wrong" same_as_full_read "wrong password" "" "quetzal" 1
    falls_back_within 2 "wrong password"
    grep -q 'password authentication failed' "$out/team.err" || fail "wrong password: not said: $(cat "$out/team.err")"
    local postmaster
    postmaster="$(head -1 "$pg_dir/data/postmaster.pid")"
    kill -STOP "$postmaster"
    same_as_full_read "server stopped answering" "" "quetzal" 1
    kill -CONT "$postmaster"
    falls_back_within 3 "server stopped answering"  # the connect timeout, 2 s

    # A schema newer than the program: the desktop falls back, the indexer refuses.
    psql_admin -c "UPDATE veskaro.meta SET value = '99' WHERE key = 'schema_version'"
    same_as_full_read "newer schema" "" "quetzal" 1
    grep -q 'version 99, newer' "$out/team.err" || fail "newer schema: not said: $(cat "$out/team.err")"
    if run_indexd --once --root "$tree" 2> "$out/indexd.log"; then fail "newer schema: the indexer wrote to it"; fi
    grep -q 'version 99, newer' "$out/indexd.log" || fail "newer schema: the indexer did not say why: $(cat "$out/indexd.log")"
    if "$indexd_bin" --database "$admin_db" --init 2> "$out/init.log"; then fail "newer schema: --init took it"; fi
    psql_admin -c "UPDATE veskaro.meta SET value = '1' WHERE key = 'schema_version'"
    # --init again on a current schema changes nothing and succeeds.
    "$indexd_bin" --database "$admin_db" --init 2> "$out/init.log" || fail "a second --init failed: $(cat "$out/init.log")"

    # The database restarts while the indexer writes: it waits, reconnects and ends
    # its pass with everything written.
    cp -r "$tree/corpus" "$tree/corpus-again"
    run_indexd --once --root "$tree" 2> "$out/indexd.log" &
    local pid=$!
    bg_pids+=("$pid")
    sleep 1
    pg_stop
    sleep 2
    pg_start
    wait "$pid" || fail "restart: the indexer's pass failed: $(cat "$out/indexd.log")"
    grep -q 'reachable again' "$out/indexd.log" || echo "NOTE: the pass ended before the restart reached it" >&2
    search stats --stats "${team[@]}" quetzal "$mount"
    grep -q "not known to the server 0" "$out/stats.err" || fail "restart: workbooks were lost: $(grep 'team index:' "$out/stats.err")"
    same_as_full_read "after a restart" "--where" "quetzal"

    # SIGTERM ends the service at once between passes, and mid-pass once its batch is
    # written.
    find "$tree/corpus-again" -type f -exec touch {} +
    PGPASSFILE="$work/pgpass-indexer" "$indexd_bin" --database "$indexer_db" --root "$tree" --interval 3600 2> "$out/service.log" &
    pid=$!
    bg_pids+=("$pid")
    sleep 1
    local rc=0 started
    started="$(date +%s)"
    kill -TERM "$pid"
    wait "$pid" || rc=$?
    [[ $rc == 0 ]] || fail "SIGTERM: the service exited $rc: $(cat "$out/service.log")"
    (( $(date +%s) - started <= 30 )) || fail "SIGTERM: the service took more than 30 s to end"
    grep -q '^<5>stopped' "$out/service.log" || fail "SIGTERM: no last line: $(cat "$out/service.log")"
    grep -q '^<6>pass over .* stopped' "$out/service.log" || fail "SIGTERM: the pass did not say it stopped: $(cat "$out/service.log")"
}

for g in "${groups[@]}"; do
    case "$g" in
    queries) group_queries ;;
    changes) group_changes ;;
    access) group_access ;;
    faults) group_faults ;;
    *) echo "unknown group $g" >&2; exit 2 ;;
    esac
done

if (( failures > 0 )); then
    echo "$failures failures" >&2
    exit 1
fi
echo "team index: ${groups[*]} passed"
