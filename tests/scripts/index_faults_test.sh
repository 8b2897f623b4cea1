#!/usr/bin/env bash
# What goes wrong with the local index must never change a search: a search killed
# while it writes, a damaged or foreign index file, a cache folder that cannot be
# written, a full disk, several searches at once. Each still gives the rows, messages
# and exit status of --no-index, and says of the index at most once.
#   index_faults_test.sh PATH/TO/veskaro-grep CORPUS_DIR [killed] [damaged] [readonly] [full] [together]
# With none named, all run. Exit 77: a tool the test needs is not installed.
set -euo pipefail
grep_bin="$(realpath "$1")"
corpus="$2"
shift 2
groups=("$@")
(( ${#groups[@]} > 0 )) || groups=(killed damaged readonly full together)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/index_test_lib.sh"
make_trees
# The bench and the corpus's folders of shapes, odd and encrypted workbooks (so there
# are messages to compare too): big enough that writing the index takes a while.
targets=("$tree/corpus/shapes" "$tree/corpus/odd" "$tree/corpus/encrypted" "$tree/bench")
# One letter: every stored sheet is looked at, so damage anywhere in the index shows.
query=(--sheet-names --where -- q)
search base --no-index "${query[@]}" "${targets[@]}"

# A change the index has to write: every workbook is touched. Without a birth time the
# created column is the change time, so what the search must give is taken anew.
touch_all() {
    find "${targets[@]}" -type f -exec touch {} +
    search base --no-index "${query[@]}" "${targets[@]}"
}

built_index() {  # DIR: an index of the trees, made by the searching user
    user_dir "$(dirname "$1")"
    search built --index-dir="$1" "${query[@]}" "${targets[@]}"
    same built base "the search that made the index $1"
}

# start NAME ARG...: a search in the background; collect NAME waits for it.
declare -A started
start() {
    local name="$1"
    shift
    "${as_user[@]}" timeout -k 5 "$run_timeout" "$grep_bin" -j "$jobs" "$@" \
        > "$out/$name.out" 2> "$out/$name.err" &
    started[$name]=$!
    bg_pids+=($!)
}
collect() {
    local rc=0
    wait "${started[$1]}" || rc=$?
    echo "$rc" > "$out/$1.rc"
}

# A kill -9 at a random moment of a search that writes the index: the file SQLite
# keeps is whole at every moment, so the next search neither differs nor finds
# anything to say.
run_killed() {
    local idx="$cache/killed/v" rounds=8 r t0 span delay pid rc killed=0 delays=""
    user_dir "$cache/killed"
    t0=$(now_ms)
    built_index "$idx"
    span=$(( $(now_ms) - t0 + 1 ))
    for (( r = 1; r <= rounds; r++ )); do
        # Alternately a new index, and one that has every workbook to refresh.
        if (( r % 2 )); then rm -rf "$idx"; else touch_all; fi
        delay=$(( RANDOM % span ))
        delays+=" $delay"
        # No timeout wrapper: the kill must reach the search itself.
        "${as_user[@]}" "$grep_bin" -j "$jobs" --index-dir="$idx" "${query[@]}" "${targets[@]}" \
            > /dev/null 2> "$out/killed$r.victim.err" &
        pid=$!
        bg_pids+=("$pid")
        sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
        # Bash may have reaped it already when it ended before the delay.
        if [[ -d /proc/$pid ]]; then kill -9 "$pid" || true; fi
        rc=0
        # The search's own messages are in its file; this drops only the shell's
        # report that it was killed, which is the point.
        { wait "$pid"; } 2> /dev/null || rc=$?
        if (( rc == 137 )); then killed=$((killed + 1)); fi
        if [[ -d "$idx" ]]; then modes_kept "$idx" "killed after $delay ms (round $r)"; fi
        search "killed$r" --index-dir="$idx" "${query[@]}" "${targets[@]}"
        same "killed$r" base "the search after one killed after $delay ms (round $r)"
        no_notice "killed$r" "the search after one killed after $delay ms (round $r)"
    done
    echo "killed: $killed of $rounds searches were killed before they ended (delays in ms:$delays, of a $span ms search)" >&2
    (( killed > 0 )) || fail "no search was killed before it ended: the rounds tried nothing"
    search killed.after --index-dir="$idx" --stats "${query[@]}" "${targets[@]}"
    same killed.after base "a search after all the kills"
    no_notice killed.after "a search after all the kills"
    local -a s
    read -r -a s <<< "$(stats_of killed.after)"
    (( ${#s[@]} == 2 && s[0] > 0 )) || fail "after the kills the index answers nothing (stats: ${s[*]:-none})"
}

# repeat TEXT BYTES: TEXT over and over, BYTES of it.
repeat() {
    local text="$1"
    while (( ${#text} < $2 )); do text+="$text"; done
    printf '%s' "${text:0:$2}"
}

# The ways an index file can be other than ours, each made from a copy of a good one.
# A quarter of the file from its middle on: a search reads every workbook's row, and
# those lie all through the file, so it meets the damage. Damage only in pages no
# search reads (another workbook's chunks) is met by the first search that reads them.
damage_middle() {
    local size
    size=$(stat -c %s "$1")
    repeat 'not a page of the index ' $((size / 4)) | dd of="$1" bs=4096 seek=$((size / 2 / 4096)) conv=notrunc status=none
}
damage_truncated() { truncate -s $(( $(stat -c %s "$1") / 2 )) "$1"; }
damage_not_sqlite() { repeat 'a file that only has the name of the index ' 100000 > "$1"; }
damage_foreign() {
    rm "$1"
    /usr/bin/python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)")
db.execute("INSERT INTO notes(body) VALUES (?)", ("someone else'"'"'s database",))
db.commit()' "$1"
}
damage_other_format() {
    /usr/bin/python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE meta SET value = ? WHERE key = ?", ("veskaro-index 0", "format"))
db.commit()' "$1"
}
damages=(middle truncated not_sqlite foreign other_format)

# The next search sets the file aside with one line that says so and makes a new one;
# the search after that answers from the new one and says nothing.
run_damaged() {
    local good="$cache/damaged/good" d dir n
    built_index "$good"
    for d in "${damages[@]}"; do
        dir="$cache/damaged/$d"
        user_dir "$dir"
        cp -p "$good/index.sqlite" "$dir/index.sqlite"
        "damage_$d" "$dir/index.sqlite"
        if (( ${#as_user[@]} > 0 )); then chown "$(id -u nobody):$(id -g nobody)" "$dir/index.sqlite"; fi
        chmod 600 "$dir/index.sqlite"
        search "damaged.$d.1" --index-dir="$dir" "${query[@]}" "${targets[@]}"
        search "damaged.$d.2" --index-dir="$dir" --stats "${query[@]}" "${targets[@]}"
        same "damaged.$d.1" base "the first search of an index file damaged ($d)"
        same "damaged.$d.2" base "the second search of an index file damaged ($d)"
        n=$(index_lines "damaged.$d.1")
        if [[ "$n" != 1 ]] || ! grep -q '^veskaro-grep: index: .*set aside' "$out/damaged.$d.1.err"; then
            fail "the first search of an index file damaged ($d) said $n line(s) of the index, not one that it was set aside:"
            show_notices "damaged.$d.1"
        fi
        no_notice "damaged.$d.2" "the second search of an index file damaged ($d)"
        local -a s
        read -r -a s <<< "$(stats_of "damaged.$d.2")"
        (( ${#s[@]} == 2 && s[0] > 0 )) ||
            fail "the second search of an index file damaged ($d) answered nothing from the new index (stats: ${s[*]:-none})"
        modes_kept "$dir" "an index file damaged ($d)"
    done
}

# A cache that cannot be written: the search reads the files, says so once, and
# leaves the index as it was.
readonly_cases=(
    'parent 555'   # the folder the index is to be made in
    'folder 500'   # the index's own folder, made read-only after it was built
    'folder 555'
    'file 400'
)
run_readonly() {
    if (( ! modes_bind )); then
        skip_group "readonly: a mode does not keep the searching user out"
        return 0
    fi
    local c what mode i=0 dir before after
    for c in "${readonly_cases[@]}"; do
        read -r what mode <<< "$c"
        i=$((i + 1))
        dir="$cache/readonly$i/v"
        before="" after=""
        case "$what" in
            parent)
                user_dir "$(dirname "$dir")"
                chmod "$mode" "$(dirname "$dir")"
                ;;
            folder | file)
                built_index "$dir"
                touch_all
                before=$(md5sum < "$dir/index.sqlite")
                if [[ "$what" == folder ]]; then chmod "$mode" "$dir"; else chmod "$mode" "$dir/index.sqlite"; fi
                ;;
        esac
        search "readonly$i" --index-dir="$dir" "${query[@]}" "${targets[@]}"
        same "readonly$i" base "a search with the index's $what made $mode"
        if [[ "$(index_lines "readonly$i")" != 1 ]]; then
            fail "a search with the index's $what made $mode said $(index_lines "readonly$i") line(s) of the index, not one:"
            show_notices "readonly$i"
        fi
        if [[ -n "$before" ]]; then
            after=$(md5sum < "$dir/index.sqlite")
            [[ "$before" == "$after" ]] || fail "a search with the index's $what made $mode wrote the index"
        fi
    done
}

# search_limited BLOCKS NAME ARG...: a search that may write no file beyond BLOCKS KiB.
# Its rows and messages go through pipes, which the limit does not touch.
search_limited() {
    local blocks="$1" name="$2" rc=0
    shift 2
    { (ulimit -f "$blocks" && exec "${as_user[@]}" timeout -k 5 "$run_timeout" "$grep_bin" -j "$jobs" "$@") \
        2>&1 1>&3 3>&- | cat > "$out/$name.err"; } 3>&1 | cat > "$out/$name.out" || rc=$?
    echo "$rc" > "$out/$name.rc"
}

# A disk that fills: the search goes on from the files and says so at most once; the
# index is not taken for damaged, so the next search with room says nothing.
full_cases=(
    'new 0'      # not even the first page
    'new 16'
    'new 1024'   # some batches, then no more
    'built 64'   # an index far bigger than the limit, with every workbook to refresh
)
run_full() {
    local c kind blocks i=0 dir n
    for c in "${full_cases[@]}"; do
        read -r kind blocks <<< "$c"
        i=$((i + 1))
        dir="$cache/full$i/v"
        user_dir "$(dirname "$dir")"
        if [[ "$kind" == built ]]; then
            built_index "$dir"
            touch_all
        fi
        search_limited "$blocks" "full$i" --index-dir="$dir" "${query[@]}" "${targets[@]}"
        same "full$i" base "a search that may write $blocks KiB ($kind index)"
        n=$(index_lines "full$i")
        if (( n > 1 )); then
            fail "a search that may write $blocks KiB ($kind index) said $n lines of the index:"
            show_notices "full$i"
        fi
        search "full$i.after" --index-dir="$dir" "${query[@]}" "${targets[@]}"
        same "full$i.after" base "the search with room after one that could write $blocks KiB ($kind index)"
        no_notice "full$i.after" "the search with room after one that could write $blocks KiB ($kind index)"
    done
}

# Two searches begun together on one index folder and a third while they run: all
# three write, and none may differ or have anything to say.
run_together() {
    local dir="$cache/together/v" r k tries
    user_dir "$cache/together"
    for r in 1 2; do
        # The first time the folder is not there; the second every workbook changed.
        if (( r == 2 )); then touch_all; fi
        start "together$r.a" --index-dir="$dir" "${query[@]}" "${targets[@]}"
        start "together$r.b" --index-dir="$dir" "${query[@]}" "${targets[@]}"
        for (( tries = 0; tries < 100; tries++ )); do
            [[ -e "$dir/index.sqlite-wal" ]] && break
            sleep 0.01
        done
        start "together$r.c" --index-dir="$dir" "${query[@]}" "${targets[@]}"
        for k in a b c; do
            collect "together$r.$k"
            same "together$r.$k" base "search $k of three at once (round $r)"
            no_notice "together$r.$k" "search $k of three at once (round $r)"
        done
    done
    modes_kept "$dir" "three searches at once"
}

for group in "${groups[@]}"; do
    begun=$SECONDS
    case "$group" in
        killed) run_killed ;;
        damaged) run_damaged ;;
        readonly) run_readonly ;;
        full) run_full ;;
        together) run_together ;;
        *) echo "unknown group of cases: $group" >&2; exit 2 ;;
    esac
    echo "$group: $((SECONDS - begun)) s" >&2
done
finish
