#!/usr/bin/env bash
# A search answered by the local index must be the search that reads every workbook:
# the same rows byte for byte, the same messages and the same exit status, for every
# kind of keyword and option, and still after the workbooks change under the index.
#   index_equivalence_test.sh PATH/TO/veskaro-grep CORPUS_DIR [queries] [changes]
# With none named, both run. Exit 77: a tool the test needs is not installed.
set -euo pipefail
grep_bin="$(realpath "$1")"
corpus="$2"
shift 2
groups=("$@")
(( ${#groups[@]} > 0 )) || groups=(queries changes)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/index_test_lib.sh"
make_trees
targets=("$tree/corpus" "$tree/bench")

# Where, whether the case makes an index of its own (an option that could change what
# a search puts in), options (blank-separated), keywords. The first case makes the
# index every case is also answered from.
queries=(
    $'all\town\t\tq'                                      # one letter: shorter than any trigram
    $'all\tshared\t\t合計'
    $'all\tshared\t\t請求'                                # two characters: no trigram either
    $'all\tshared\t\tquetzal 請求書'                      # both in one sheet
    $'all\tshared\t\tquet*l'
    $'all\tshared\t\t?etz'
    $'all\tshared\t\tＱＵＥＴＺＡＬ'                     # full width folds to the ASCII planted
    $'all\tshared\t\t2008/1/1'                            # a date cell, found by its shown text
    $'all\tshared\t\t"quetzal & co"'
    $'all\tshared\t\tzzqxwvnowhere'
    $'all\town\t--no-text --sheet-names\t集計 Sheet1'     # reads no cell text: what it puts in must still serve
    $'all\town\t--file-names\tbook_003 請求書'
    $'all\town\t--where --sheet-names --file-names\tquetzal 請求書 data'
    $'all\town\t--json\tＱＵＥＴＺＡＬ'
    $'all\town\t-l --full-path\t売上'                     # one hit names a workbook: so must all of it be put in
    $'bench\town\t\tquetzal'                              # no workbook there fails: exit 0 ...
    $'bench\tshared\t\tzzqxwvnowhere'                     # ... and 1
)
# Searched from each index a case made for itself: what it put in must serve them too.
probes=(
    $'--sheet-names --file-names --where\tq'
    $'--where\tquetzal 請求書'
)

# case_fields LINE: the options of a case into $opts and the array o, its keywords into $kw.
case_fields() {
    opts="${1%%$'\t'*}"
    kw="${1#*$'\t'}"
    read -r -a o <<< "$opts"
}

# The repeat of a search answers from the index.
answered() {
    local name="$1" where="$2" what="$3"
    local -a s
    read -r -a s <<< "$(stats_of "$name")"
    if (( ${#s[@]} != 2 )); then
        fail "$what: the repeat search gave no --stats line"
    elif [[ "$where" == bench ]]; then
        [[ "${s[0]} ${s[1]}" == "$books_in_bench 0" ]] ||
            fail "$what: the repeat search had ${s[0]} workbooks from the index and examined ${s[1]}; expected all $books_in_bench from it"
    # A workbook with more parts than the index keeps is read from its file every
    # time (the real corpus holds one): the repeat may examine a few, no more.
    elif (( s[0] == 0 || s[1] * 100 > s[0] + s[1] )); then
        fail "$what: the repeat search had ${s[0]} workbooks from the index and examined ${s[1]}"
    fi
}

# Each case is searched without the index, and with the shared one; a case with an
# index of its own also makes it (that search examines every workbook and puts it in),
# is searched again (answered from it), and has the probes answered from it.
run_queries() {
    local shared="$cache/shared" i p line where build opts kw fresh what
    local -a o t
    # Made wider than it may stay, as a user's own mkdir might.
    user_dir "$shared"
    chmod 777 "$shared"
    for p in "${!probes[@]}"; do
        case_fields "${probes[$p]}"
        search "probe$p.base" --no-index "${o[@]}" -- "$kw" "${targets[@]}"
    done
    for i in "${!queries[@]}"; do
        line="${queries[$i]}"
        where="${line%%$'\t'*}"
        line="${line#*$'\t'}"
        build="${line%%$'\t'*}"
        case_fields "${line#*$'\t'}"
        if [[ "$where" == bench ]]; then t=("$tree/bench"); else t=("${targets[@]}"); fi
        what="'$kw' ${opts:+($opts) }over $where"

        search "q$i.base" --no-index "${o[@]}" -- "$kw" "${t[@]}"
        if [[ "$build" == own ]]; then
            fresh="$cache/q$i"
            search "q$i.build" --index-dir="$fresh" "${o[@]}" -- "$kw" "${t[@]}"
            search "q$i.again" --index-dir="$fresh" --stats "${o[@]}" -- "$kw" "${t[@]}"
            same "q$i.build" "q$i.base" "$what, the search that makes the index"
            same "q$i.again" "q$i.base" "$what, answered from the index it made"
            no_notice "q$i.build" "$what, the search that makes the index"
            no_notice "q$i.again" "$what, answered from the index it made"
            answered "q$i.again" "$where" "$what"
            if [[ "$where" == all ]]; then
                local probe="$kw" probe_opts="$opts"
                for p in "${!probes[@]}"; do
                    case_fields "${probes[$p]}"
                    search "q$i.probe$p" --index-dir="$fresh" "${o[@]}" -- "$kw" "${targets[@]}"
                    same "q$i.probe$p" "probe$p.base" "'$kw' ($opts) answered from the index '$probe' ${probe_opts:+($probe_opts) }made"
                done
            fi
            modes_kept "$fresh" "$what"
            rm -rf "$fresh"
            case_fields "${line#*$'\t'}"
        fi
        search "q$i.shared" --index-dir="$shared" --stats "${o[@]}" -- "$kw" "${t[@]}"
        same "q$i.shared" "q$i.base" "$what, answered from the shared index"
        no_notice "q$i.shared" "$what, answered from the shared index"
        (( i == 0 )) || answered "q$i.shared" "$where" "$what, from the shared index"
    done
    modes_kept "$shared" "the index in a folder made with mode 777"
}

# The changes each make a workbook the index holds differ from what it holds; each is
# searched for after the index had the tree as it was before.
pick_books() {
    search hits --no-index -l --full-path quetzal "$tree/bench"
    mapfile -t with_hits < "$out/hits.out"
    mapfile -t all_books < <(find "$tree/bench" -name '*.xlsx' | sort)
    without_hits=()
    local b
    for b in "${all_books[@]}"; do
        grep -qxF "$b" "$out/hits.out" || without_hits+=("$b")
    done
    (( ${#with_hits[@]} >= 8 && ${#without_hits[@]} >= 2 )) || {
        echo "setup: the bench corpus has ${#with_hits[@]} workbooks with hits and ${#without_hits[@]} without" >&2
        exit 1
    }
}

# pad_to FILE SIZE: grows a zip package (one without a comment) to SIZE bytes by
# giving it a comment; it stays the same workbook.
pad_to() {
    local f="$1" want="$2" have n eocd
    have=$(stat -c %s "$f")
    n=$((want - have))
    eocd=$(tail -c 22 "$f" | od -An -tx1 | tr -d ' \n')
    [[ "$eocd" == 504b0506*0000 ]] && (( n >= 0 && n <= 65535 )) || return 1
    # The comment's length is the last field of the end record.
    printf '%b' "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8)))" |
        dd of="$f" bs=1 seek=$((have - 2)) conv=notrunc status=none
    head -c "$n" /dev/zero | tr '\0' ' ' >> "$f"
}

change_none() { :; }  # the index answers these very searches before anything changes
change_rewritten() {  # another workbook's content in the same file
    cat "${without_hits[0]}" > "${with_hits[0]}"
}
change_renamed() {
    mv "${with_hits[1]}" "$(dirname "${with_hits[1]}")/renamed $(basename "${with_hits[1]}")"
}
change_deleted() {
    cp "${with_hits[2]}" "$work/deleted.xlsx"
    rm "${with_hits[2]}"
}
change_added() {  # a workbook the index never had, in a new folder
    mkdir "$tree/bench/added"
    cp "$work/deleted.xlsx" "$tree/bench/added/back again.xlsx"
}
# Another workbook with the file's size and modification time, written over it: only
# the change time (and the content) tells.
change_same_size_book() {
    local victim="${with_hits[3]}" size b
    size=$(stat -c %s "$victim")
    for b in "${without_hits[@]}"; do
        if (( $(stat -c %s "$b") < size && size - $(stat -c %s "$b") <= 65535 )); then
            cp "$b" "$work/padded.xlsx"
            pad_to "$work/padded.xlsx" "$size" || continue
            # It must still be a workbook, or this is the damaged case below.
            search padded --no-index --sheet-names e "$work/padded.xlsx"
            [[ ! -s "$out/padded.err" ]] || { show "$out/padded.err"; continue; }
            touch -r "$victim" "$work/times"
            cat "$work/padded.xlsx" > "$victim"
            touch -r "$work/times" "$victim"
            return 0
        fi
    done
    echo "setup: no workbook smaller than $victim to pad to its size" >&2
    return 1
}
# A damaged file of the same size and time put in its place (a new inode): it cannot
# be opened any more.
change_same_size_damaged() {
    local victim="${with_hits[4]}"
    cp -p "$victim" "$work/damaged.xlsx"
    printf 'XXXX' | dd of="$work/damaged.xlsx" bs=1 seek=0 conv=notrunc status=none
    touch -r "$victim" "$work/damaged.xlsx"
    mv "$work/damaged.xlsx" "$victim"
}
change_unreadable() {
    (( modes_bind )) || return 2
    chmod 000 "${with_hits[5]}"
}
change_readable_again() {
    (( modes_bind )) || return 2
    chmod 644 "${with_hits[5]}"
}
change_folder_renamed() {
    mv "$tree/few/xlsb" "$tree/few/xlsb moved"
    mv "$tree/bench/misc" "$tree/bench/misc moved"
}

changes=(none rewritten renamed deleted added same_size_book same_size_damaged unreadable readable_again folder_renamed)
change_queries=(
    $'--where\tquetzal'
    $'--sheet-names --file-names --where\tq'
)

run_changes() {
    local index="$cache/changes" c q opts kw rc
    local -a o
    # The bench and a few folders of the corpus: the whole of it would only be slower.
    mkdir "$tree/few"
    cp -r "$tree/corpus/xlsb" "$tree/corpus/encrypted" "$tree/corpus/shapes" "$tree/few"
    local -a targets=("$tree/few" "$tree/bench")
    pick_books
    search changes.build --index-dir="$index" -- quetzal "${targets[@]}"
    for c in "${changes[@]}"; do
        rc=0
        "change_$c" || rc=$?
        if (( rc == 2 )); then
            cannot_run_part "the change '$c': a mode does not keep the searching user out"
            continue
        elif (( rc != 0 )); then
            fail "the change '$c' could not be made"
            continue
        fi
        for q in "${!change_queries[@]}"; do
            opts="${change_queries[$q]%%$'\t'*}"
            kw="${change_queries[$q]#*$'\t'}"
            read -r -a o <<< "$opts"
            search "$c.$q.base" --no-index "${o[@]}" -- "$kw" "${targets[@]}"
            search "$c.$q.index" --index-dir="$index" "${o[@]}" -- "$kw" "${targets[@]}"
            same "$c.$q.index" "$c.$q.base" "after the change '$c', '$kw' ${opts:+($opts)}"
            no_notice "$c.$q.index" "after the change '$c'"
        done
    done
    modes_kept "$index" "after the changes"
}

for group in "${groups[@]}"; do
    start=$SECONDS
    case "$group" in
        queries) run_queries ;;
        changes) run_changes ;;
        *) echo "unknown group of cases: $group" >&2; exit 2 ;;
    esac
    echo "$group: $((SECONDS - start)) s" >&2
done
finish
