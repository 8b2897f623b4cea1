# Sourced by the local index tests, after `set -euo pipefail` and with $grep_bin and
# $corpus set. Gives them a private copy of the real corpus and a generated bench
# corpus, the user the searches run as, one search with what it gave kept on disk,
# and the comparison of a search with the index against the same one without it.

umask 022
run_timeout=120  # seconds for one search: a hung search fails, it does not stall the run
jobs=2           # the same on every machine, and CTest may run the tests side by side
failures=0
bg_pids=()

# A case that cannot run says why. Under ./test.sh (VESKARO_REQUIRE_ALL=1) every
# tool and package a case needs was installed first, so there that is a broken
# set-up and fails the test; elsewhere the test is skipped (77) or, for part of
# one, noted.
cannot_run() {  # cannot_run REASON: the whole test
    if [[ "${VESKARO_REQUIRE_ALL:-}" == 1 ]]; then
        echo "FAILED: $* (nothing may be skipped under ./test.sh)" >&2
        exit 1
    fi
    echo "SKIPPED: $*" >&2
    exit 77
}
cannot_run_part() {  # cannot_run_part REASON: some cases of it
    if [[ "${VESKARO_REQUIRE_ALL:-}" == 1 ]]; then
        fail "$* (nothing may be skipped under ./test.sh)"
    else
        echo "NOTE: $*" >&2
    fi
}

work="$(mktemp -d)"
cleanup() {
    local p
    # timeout passes TERM on to the search it runs.
    for p in "${bg_pids[@]}"; do
        if [[ -d /proc/$p ]]; then kill -TERM "$p" || true; fi
    done
    wait || true
    # Cases leave folders and files without permissions behind.
    chmod -R u+rwX "$work" || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
out="$work/out"
mkdir "$out"

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# As root, a mode keeps nobody out: the searches then run as an unprivileged user,
# and the cases whose point is a mode are skipped when there is none to run as.
as_user=()
modes_bind=1
if (( EUID == 0 )); then
    # Tried the way the searches run.
    if id -u nobody > /dev/null &&
        setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups \
            timeout 30 "$grep_bin" --version > /dev/null; then
        as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
        chmod 755 "$work"
    else
        modes_bind=0
        cannot_run_part "running as root with no unprivileged user to search as: the cases that need a mode to keep the searching user out are skipped"
    fi
fi

# A folder the searching user owns.
user_dir() {
    mkdir -p "$1"
    if (( ${#as_user[@]} > 0 )); then chown "$(id -u nobody):$(id -g nobody)" "$1"; fi
}

tree="$work/tree"
cache="$work/cache"
user_dir "$cache"

# The real corpus copied (it is read-only and cases change files) and a small bench
# corpus beside it; a search of both is a search of about a thousand workbooks.
make_trees() {
    local gen
    gen="$(dirname "$corpus")/bench/gen_corpus.py"
    if [[ ! -f "$gen" ]]; then
        cannot_run "the bench corpus generator $gen is not there"
    fi
    if ! /usr/bin/python3 -c 'import xlsxwriter' 2> /dev/null; then
        cannot_run "$gen needs the Debian package python3-xlsxwriter"
    fi
    mkdir -p "$tree"
    cp -r "$corpus" "$tree/corpus"
    chmod -R u+w "$tree/corpus"
    /usr/bin/python3 "$gen" "$tree/bench" --small 60 --medium 1 --large 0 --jobs 2 > "$out/gen.log"
    books_in_bench=$(find "$tree/bench" -name '*.xls*' | wc -l)
}

# search NAME ARG...: one search as the searching user; its rows, messages and exit
# status are kept as $out/NAME.out, .err and .rc.
search() {
    local name="$1" rc=0
    shift
    "${as_user[@]}" timeout -k 5 "$run_timeout" "$grep_bin" -j "$jobs" "$@" \
        > "$out/$name.out" 2> "$out/$name.err" || rc=$?
    echo "$rc" > "$out/$name.rc"
}

# The messages of a search, without what the index and --stats add to them.
messages() {
    sed -e '/^veskaro-grep: index: /d' -e '/^veskaro-grep: stats: /d' "$out/$1.err"
}

show_notices() {
    grep '^veskaro-grep: index: ' "$out/$1.err" > "$out/notices" || true
    show "$out/notices"
}

index_lines() {
    grep -c '^veskaro-grep: index: ' "$out/$1.err" || true
}

# "FROM EXAMINED" from the --stats of a search, empty when it said none.
stats_of() {
    sed -n 's/^veskaro-grep: stats: workbooks from the index \([0-9]*\), examined \([0-9]*\),.*/\1 \2/p' "$out/$1.err"
}

show() {
    head -n 20 "$1" | sed 's/^/    /' >&2
}

# same NAME BASE WHAT: the search NAME gave the rows, messages and exit status of BASE
# (one without the index).
same() {
    local name="$1" base="$2" what="$3" bad=0
    if ! cmp -s "$out/$base.out" "$out/$name.out"; then
        echo "FAILED: $what: its rows are not those of --no-index (diff --no-index index):" >&2
        diff "$out/$base.out" "$out/$name.out" > "$out/diff" || true
        show "$out/diff"
        bad=1
    fi
    messages "$name" > "$out/$name.msg"
    if ! cmp -s "$out/$base.err" "$out/$name.msg"; then
        echo "FAILED: $what: its messages are not those of --no-index (diff --no-index index):" >&2
        diff "$out/$base.err" "$out/$name.msg" > "$out/diff" || true
        show "$out/diff"
        bad=1
    fi
    if [[ "$(cat "$out/$base.rc")" != "$(cat "$out/$name.rc")" ]]; then
        echo "FAILED: $what: exit status $(cat "$out/$name.rc"), --no-index gave $(cat "$out/$base.rc")" >&2
        bad=1
    fi
    if (( bad )); then failures=$((failures + 1)); fi
    return 0
}

# no_notice NAME WHAT: a search that met no fault says nothing of the index.
no_notice() {
    if [[ "$(index_lines "$1")" != 0 ]]; then
        fail "$2: said something of the index:"
        show_notices "$1"
    fi
}

# The index holds the text of the user's workbooks: its folder and files are the
# user's alone.
modes_kept() {
    local dir="$1" what="$2" f mode
    if [[ ! -d "$dir" ]]; then
        fail "$what: there is no index folder $dir"
        return 0
    fi
    mode=$(stat -c %a "$dir")
    [[ "$mode" == 700 ]] || fail "$what: the index folder $dir has mode $mode, not 700"
    for f in "$dir"/*; do
        [[ -e "$f" ]] || continue
        mode=$(stat -c %a "$f")
        [[ "$mode" == 600 ]] || fail "$what: $f has mode $mode, not 600"
    done
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# A group of cases that could not run at all says so; when every group named did,
# CTest is told the test was skipped (77), not that it passed.
groups_skipped=0
skip_group() {
    if [[ "${VESKARO_REQUIRE_ALL:-}" == 1 ]]; then
        cannot_run_part "$*"
        return 0
    fi
    echo "SKIPPED: $*" >&2
    groups_skipped=$((groups_skipped + 1))
}

finish() {
    if (( failures > 0 )); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    if (( groups_skipped == ${#groups[@]} )); then exit 77; fi
}
