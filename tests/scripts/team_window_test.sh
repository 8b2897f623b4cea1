#!/usr/bin/env bash
# The window's search through a real team index: a throwaway cluster with the
# schema and the roles made, then the window's Qt test, which has veskaro-indexd
# walk a folder of its own and searches it with and without the server.
#   team_window_test.sh APP_TEAM_TEST VESKARO_INDEXD VESKARO_GREP
set -euo pipefail
app_test="$1"
indexd_bin="$2"
grep_bin="$3"      # index_test_lib.sh tries the searching user with it
corpus=/dev/null   # no corpus: the test writes its own workbooks
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/index_test_lib.sh"
source "$here/team_cluster_lib.sh"

"$indexd_bin" --database "$admin_db" --init > "$work/init.log"
make_roles

# A skip would pass unseen: the server's case must have run and passed.
rc=0
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    PGPASSFILE="$work/pgpass-desk" \
    VESKARO_TEST_TEAM_DESK_DB="$desk_db" \
    VESKARO_TEST_TEAM_INDEXER_DB="$indexer_db" \
    VESKARO_TEST_TEAM_INDEXER_PGPASS="$work/pgpass-indexer" \
    VESKARO_TEST_TEAM_INDEXD="$indexd_bin" \
    timeout 300 "$app_test" realServer > "$out/app.log" 2>&1 || rc=$?
cat "$out/app.log"
if (( rc != 0 )); then exit "$rc"; fi
grep -q '^PASS   : TeamTest::realServer()' "$out/app.log" || { echo "FAILED: the server's case did not run" >&2; exit 1; }
