#!/usr/bin/env bash
# The team index on a throwaway PostgreSQL cluster: how fast veskaro-indexd fills it
# and how big it gets, a repeat search through the server beside the local index and
# a read of every file (one hyperfine run per query, warm cache), and the server's
# search function alone for short and long keywords, fresh, after 2 % of the rows
# were replaced, and after VACUUM ANALYZE. Prints a table and keeps it in
# out/team-bench/table.md, the plans beside it.
#   bench/run_team_bench.sh [--corpus DIR] [--runs N] [--ctype LOCALE]
# --ctype makes the team database with that LC_CTYPE (e.g. C) instead of the
# cluster's C.UTF-8: pg_trgm takes only the letters the database's LC_CTYPE calls
# letters, so under C a Japanese keyword has no trigrams to look up.
# Needs hyperfine, PostgreSQL 15's server programs (postgresql-15), a built
# veskaro-grep and veskaro-indexd ($VESKARO_GREP / $VESKARO_INDEXD, else build-bench/,
# else build/).
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS="$REPO/out/bench-corpus"
RUNS=10
CTYPE=
while [ $# -gt 0 ]; do
    case "$1" in
        --corpus) CORPUS="$2"; shift 2 ;;
        --runs) RUNS="$2"; shift 2 ;;
        --ctype) CTYPE="$2"; shift 2 ;;
        *) echo "usage: $0 [--corpus DIR] [--runs N] [--ctype LOCALE]" >&2; exit 2 ;;
    esac
done
pick() {  # pick ENV_VALUE RELATIVE_PATH
    local found="$1" candidate
    for candidate in "$REPO/build-bench/$2" "$REPO/build/$2"; do
        [ -n "$found" ] || { [ -x "$candidate" ] && found="$candidate"; } || true
    done
    echo "$found"
}
GREP="$(pick "${VESKARO_GREP:-}" cli/veskaro-grep)"
INDEXD="$(pick "${VESKARO_INDEXD:-}" indexd/veskaro-indexd)"
[ -x "$GREP" ] || { echo "no veskaro-grep (set VESKARO_GREP)" >&2; exit 2; }
[ -x "$INDEXD" ] || { echo "no veskaro-indexd (set VESKARO_INDEXD)" >&2; exit 2; }
[ -d "$CORPUS" ] || { echo "no corpus at $CORPUS (bench/run_bench.sh builds one)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 2; }
# The server keeps absolute paths, and the desktop asks by the path it is given.
CORPUS="$(realpath "$CORPUS")"
OUT="$REPO/out/team-bench${CTYPE:+-$CTYPE}"
mkdir -p "$OUT"

# The cluster comes from the tests' own library, so the bench and the tests start
# the server the same way; it wants $work, $as_user, cleanup and $indexd_bin.
umask 022
work="$(mktemp -d)"
as_user=()
indexd_bin="$INDEXD"
cleanup() {
    chmod -R u+rwX "$work" || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# shellcheck source=../tests/scripts/team_cluster_lib.sh
source "$REPO/tests/scripts/team_cluster_lib.sh"
if [ -n "$CTYPE" ]; then
    psql -v ON_ERROR_STOP=1 -q -X "host=$pg_sock port=$pg_port user=veskaro_admin dbname=postgres" \
        -c "DROP DATABASE team" -c "CREATE DATABASE team TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE '$CTYPE'"
fi
fsync_state="$(psql_admin -At -c "SHOW fsync")"
sync_commit="$(psql_admin -At -c "SHOW synchronous_commit")"

queries=("quetzal 請求書" "q" "請求" "zzqqxxnowhere")
# Keywords of one, two and three or more characters for the function alone.
fn_queries=("q" "qu" "請求" "quetzal" "請求書" "quetzal 請求書" "zzqqxxnowhere")
hf() { hyperfine -N -i --warmup 2 --runs "$RUNS" --export-markdown "$1" "${@:2}" >&2; }
secs() { date +%s.%N; }

echo "== --init, roles" >&2
"$INDEXD" --database "$admin_db" --init
make_roles
export PGPASSFILE="$work/pgpass-desk"
server_url="postgresql://desk@127.0.0.1:$pg_port/team"

books_on_disk=$(find "$CORPUS" -name '*.xls*' | wc -l)
mb_on_disk=$(find "$CORPUS" -name '*.xls*' -printf '%s\n' | awk '{s+=$1} END {printf "%.1f", s/1e6}')

echo "== indexing from empty" >&2
# Read once beforehand, so the pass is timed warm like the searches.
"$GREP" --no-index --sheet-names zzqqxxnowhere "$CORPUS" > /dev/null || true
t0=$(secs)
PGPASSFILE="$work/pgpass-indexer" "$INDEXD" --database "$indexer_db" --root "$CORPUS" --once 2> "$work/indexd-1.log"
t1=$(secs)
PGPASSFILE="$work/pgpass-indexer" "$INDEXD" --database "$indexer_db" --root "$CORPUS" --once 2> "$work/indexd-2.log"
t2=$(secs)
grep -v '^<[67]>' "$work/indexd-1.log" "$work/indexd-2.log" >&2 || true
first_s=$(echo "$t1 - $t0" | bc)
second_s=$(echo "$t2 - $t1" | bc)
books_indexed=$(psql_admin -At -c "SELECT count(*) FROM veskaro.book")
sizes() {  # the tables with their indexes and TOAST, and the trigram index alone, MB
    psql_admin -At -F ' ' -c "SELECT round((pg_total_relation_size('veskaro.part') + pg_total_relation_size('veskaro.book')) / 1e6, 1),
        round(pg_relation_size('veskaro.part_text') / 1e6, 1), (SELECT count(*) FROM veskaro.part),
        round((SELECT sum(octet_length(text)) FROM veskaro.part) / 1e6, 1)"
}
read -r db_mb gin_mb part_rows text_mb < <(sizes)

table="$OUT/table.md"
{
    echo "# Team index, $(date -u +%Y-%m-%d), corpus $CORPUS"
    echo
    echo "PostgreSQL $(psql_admin -At -c 'SHOW server_version') on a throwaway cluster, loopback, fsync=$fsync_state, synchronous_commit=$sync_commit, database LC_CTYPE $(psql_admin -At -c 'SHOW lc_ctype'); $(nproc) cores; the desktop runs as the same user as the server's indexer, warm cache."
    echo
    echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) (the machine is shared)."
    echo
    echo "## indexing"
    echo
    echo "| | value |"
    echo "|:---|---:|"
    echo "| workbooks on disk (.xls*) | $books_on_disk ($mb_on_disk MB) |"
    echo "| workbooks indexed | $books_indexed |"
    echo "| first pass, from empty | $(printf '%.1f' "$first_s") s |"
    echo "| throughput | $(echo "$books_indexed / $first_s" | bc -l | xargs printf '%.0f') workbooks/s, $(echo "$mb_on_disk / $first_s" | bc -l | xargs printf '%.1f') MB/s |"
    echo "| second pass, nothing changed | $(printf '%.2f' "$second_s") s |"
    echo "| database: veskaro.part + veskaro.book, all indexes and TOAST | $db_mb MB |"
    echo "| of which the trigram GIN index part_text | $gin_mb MB |"
    echo "| rows in veskaro.part (texts, MB) | $part_rows ($text_mb MB) |"
    echo
} > "$table"

# Autovacuum after the bulk load would run beside the timed searches.
for _ in $(seq 1 120); do
    [ "$(psql_admin -At -c "SELECT count(*) FROM pg_stat_progress_vacuum")" = 0 ] && break
    sleep 1
done

echo "== the local index, built once" >&2
"$GREP" --index-dir "$work/ix" --sheet-names "${queries[0]}" "$CORPUS" > /dev/null || true

for q in "${queries[@]}"; do
    echo "== repeat search: $q" >&2
    # The same rows from all three, and the server's own account of what it spared.
    "$GREP" --server "$server_url" --no-index --stats --sheet-names "$q" "$CORPUS" > "$work/server.out" 2> "$work/server.err" || true
    "$GREP" --no-index --sheet-names "$q" "$CORPUS" > "$work/full.out" || true
    "$GREP" --index-dir "$work/ix" --sheet-names "$q" "$CORPUS" > "$work/local.out" || true
    "$GREP" --server "$server_url" --index-dir "$work/ix" --sheet-names "$q" "$CORPUS" > "$work/both.out" || true
    same=yes
    cmp -s <(sort "$work/server.out") <(sort "$work/full.out") || same="NO (server)"
    cmp -s <(sort "$work/local.out") <(sort "$work/full.out") || same="$same, NO (local)"
    cmp -s <(sort "$work/both.out") <(sort "$work/full.out") || same="$same, NO (server + local)"
    hf "$work/q.md" -n "server" "$GREP --server $server_url --no-index --sheet-names '$q' $CORPUS" \
        -n "server + local index" "$GREP --server $server_url --index-dir $work/ix --sheet-names '$q' $CORPUS" \
        -n "local index" "$GREP --index-dir $work/ix --sheet-names '$q' $CORPUS" \
        -n "full read" "$GREP --no-index --sheet-names '$q' $CORPUS"
    {
        echo "## repeat search, nothing changed: \`$q\`"
        echo
        cat "$work/q.md"
        echo
        echo "rows: $(wc -l < "$work/full.out") in $(cut -f1,5 "$work/full.out" | sort -u | wc -l) workbooks; the same rows from all four: $same"
        echo
        sed -n 's/^veskaro-grep: \(stats: .*\)$/- server run, \1/p; s/^veskaro-grep: \(.*team index.*\)$/- \1/p' "$work/server.err"
        echo
    } >> "$table"
done

# The function alone, as the admin on the socket. The request is the one the desktop
# sent, taken from the server's log, so the bench builds no request of its own.
psql_admin -c "CREATE EXTENSION IF NOT EXISTS pgstattuple"
capture() {  # capture TAG: the desktop's requests and the plans inside the function
    local q
    # The library is loaded first, so the server knows its settings.
    psql_admin -c "LOAD 'auto_explain'" -c "ALTER SYSTEM SET log_min_duration_statement = 0" \
        -c "ALTER SYSTEM SET session_preload_libraries = 'auto_explain'" \
        -c "ALTER SYSTEM SET auto_explain.log_min_duration = 0" \
        -c "ALTER SYSTEM SET auto_explain.log_analyze = on" \
        -c "ALTER SYSTEM SET auto_explain.log_buffers = on" \
        -c "ALTER SYSTEM SET auto_explain.log_nested_statements = on" \
        -c "SELECT pg_reload_conf()" > /dev/null
    sleep 0.5
    : > "$pg_dir/log"
    for q in "${fn_queries[@]}"; do
        "$GREP" --server "$server_url" --no-index --sheet-names "$q" "$CORPUS" > /dev/null || true
    done
    psql_admin -c "ALTER SYSTEM RESET ALL" -c "SELECT pg_reload_conf()" > /dev/null
    sleep 0.5
    python3 - "$pg_dir/log" "$work/requests-$1.tsv" "$OUT/plans-$1.txt" <<'EOF'
import re, sys
log, requests, plans = sys.argv[1:]
entries, cur = [], []
for line in open(log, encoding="utf-8", errors="replace"):
    if re.match(r"\d{4}-\d\d-\d\d ", line) and cur:
        entries.append("".join(cur)); cur = []
    cur.append(line)
if cur:
    entries.append("".join(cur))
with open(requests, "w") as req, open(plans, "w") as out:
    for before, e in zip([""] + entries, entries):
        # The parameters are logged at bind and again at the end of execute.
        m = re.search(r"parameters: \$1 = '((?:[^']|'')*)', \$2 = '((?:[^']|'')*)'", e)
        if m and "bind <unnamed>: SELECT * FROM veskaro.search" in before:
            req.write(m.group(1).replace("''", "'") + "\t" + m.group(2).replace("''", "'") + "\n")
        if "Query Text: WITH hits AS" in e:
            out.write(e + "\n")
EOF
}
fn_time() {  # fn_time PREFIX JSON -> "mean min books-returned books-to-read part-scans"
    local script="$work/fn.sql" i
    {
        echo '\timing on'
        for ((i = 0; i < RUNS + 2; i++)); do
            echo "SELECT count(*), count(*) FILTER (WHERE examine OR sheets <> '{}') FROM veskaro.search(:'prefix', :'json');"
        done
    } > "$script"
    psql_admin -At -v prefix="$1" -v json="$2" -f "$script" > "$work/fn.out"
    awk -v skip=2 '/^Time:/ { if (++n > skip) { s += $2; if (min == "" || $2 < min) min = $2 } }
        /^[0-9]+\|[0-9]+$/ { split($0, c, "|"); books = c[1]; read = c[2] }
        END { printf "%.1f %.1f %s %s", s / (n - skip), min, books, read }' "$work/fn.out"
}
scans_of() {  # how the plan for request N reads veskaro.part
    python3 - "$OUT/plans-$1.txt" "$2" <<'EOF'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
plans = [p for p in re.split(r"\n(?=\d{4}-\d\d-\d\d )", text) if "Query Text: WITH hits AS" in p]
n = int(sys.argv[2])
if n < len(plans):
    p = plans[n]
    kinds = re.findall(r"(Seq Scan on part|Parallel Seq Scan on part|Bitmap Index Scan on part_text|Index Scan using \w+)", p)
    execution = re.search(r"duration: ([\d.]+) ms", p)
    print(", ".join(sorted(set(kinds))) or "?", "|", execution.group(1) + " ms" if execution else "?")
else:
    print("? | ?")
EOF
}
function_table() {  # function_table TAG TITLE
    local i=0 prefix json timing
    capture "$1"
    {
        echo "## the search function alone: $2"
        echo
        echo "| keywords | shortest keyword (chars) | mean [ms] | min [ms] | workbooks returned | to read | how veskaro.part is read | one run under EXPLAIN ANALYZE |"
        echo "|:---|---:|---:|---:|---:|---:|:---|---:|"
        while IFS=$'\t' read -r prefix json; do
            read -r mean min books read_ <<< "$(fn_time "$prefix" "$json")"
            local q="${fn_queries[$i]}" shortest
            shortest=$(python3 -c 'import sys; print(min(len(w) for w in sys.argv[1].split()))' "$q")
            echo "| \`$q\` | $shortest | $mean | $min | $books | $read_ | $(scans_of "$1" "$i") |"
            i=$((i + 1))
        done < "$work/requests-$1.tsv"
        echo
    } >> "$table"
}

echo "== the search function alone" >&2
function_table fresh "after indexing (the indexer's VACUUM ANALYZE done)"

echo "== 2 % of the rows replaced" >&2
# What the indexer does for a rewritten workbook, for every 50th: its parts deleted
# and written again, here with the same ids and texts so the searches' answers stay.
psql_admin -c "BEGIN" \
    -c "CREATE TEMP TABLE again ON COMMIT DROP AS SELECT * FROM veskaro.part WHERE book % 50 = 0" \
    -c "DELETE FROM veskaro.part WHERE book % 50 = 0" \
    -c "INSERT INTO veskaro.part SELECT * FROM again" \
    -c "COMMIT"
gin_state() {
    psql_admin -At -F ' ' -c "SELECT pending_pages, pending_tuples FROM pgstatginindex('veskaro.part_text')" \
        -c "SELECT n_dead_tup, n_mod_since_analyze FROM pg_stat_user_tables WHERE relid = 'veskaro.part'::regclass" | paste -sd' '
}
read -r pend_pages pend_tuples dead mod < <(gin_state)
function_table replaced "2 % of veskaro.part replaced, no VACUUM ANALYZE ($pend_pages pages, $pend_tuples tuples in the GIN pending list; $dead dead rows; $mod changed since ANALYZE)"
hf "$work/replaced.md" -n "server, 2 % replaced, no VACUUM" \
    "$GREP --server $server_url --no-index --sheet-names '${queries[0]}' $CORPUS"

psql_admin -c "VACUUM ANALYZE veskaro.part" -c "VACUUM ANALYZE veskaro.book"
read -r pend_pages pend_tuples dead mod < <(gin_state)
function_table vacuumed "after VACUUM ANALYZE ($pend_pages pages in the GIN pending list, $dead dead rows)"
hf "$work/vacuumed.md" -n "server, after VACUUM ANALYZE" \
    "$GREP --server $server_url --no-index --sheet-names '${queries[0]}' $CORPUS"
{
    echo "## whole process through the server, \`${queries[0]}\`, before and after VACUUM ANALYZE"
    echo
    cat "$work/replaced.md"
    tail -n 1 "$work/vacuumed.md"
    echo
    echo "Plans: ${OUT#"$REPO/"}/plans-{fresh,replaced,vacuumed}.txt"
} >> "$table"
cat "$table"
