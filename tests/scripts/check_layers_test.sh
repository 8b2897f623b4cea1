#!/usr/bin/env bash
# The layer check on small trees built here: each case is one file with one include,
# and whether the check must refuse it.
#   check_layers_test.sh PATH/TO/check-layers.sh
set -euo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
run_case() {
    local file="$1" include="$2" expected="$3"
    local tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$file")" "$tree/text"
    printf '#pragma once\n#include <vector>\n#include "%s"\n' "$include" > "$tree/$file"
    local got=pass
    "$check" "$tree" > "$work/out" 2>&1 || got=fail
    if [[ "$got" != "$expected" ]]; then
        echo "FAILED: $file including $include: expected $expected, got $got" >&2
        cat "$work/out" >&2
        failures=$((failures + 1))
    fi
}

#        file                          include                                expected
run_case automation/xml/a.h            automation/book/read_error.h           pass
run_case automation/xml/a.h            automation/zip/zip_archive.h           fail   # containers stand side by side
run_case automation/package/a.h        automation/ooxml/parts.h               fail
run_case automation/xlsb/a.cpp         automation/ooxml/parts.h               fail   # formats stand side by side
run_case automation/xlsb/a.cpp         automation/package/part_source.h       pass
run_case automation/xls/a.cpp          automation/book/limits.h               pass
run_case automation/open/a.cpp         automation/sniff/format_sniff.h        pass
run_case automation/sniff/a.cpp        automation/open/open_book.h            fail
run_case automation/book/a.h           automation/excel/application.h         fail
run_case automation/excel/a.h          rules/containment.h                    pass
run_case automation/cfb/a.cpp          text/utf.h                             pass
run_case text/a.cpp                    rules/containment.h                    fail   # the ground floor includes nothing of ours
run_case rules/a.cpp                   automation/book/limits.h               fail
run_case worker/a.cpp                  cli/cli_sink.h                         fail
run_case app/a.cpp                     worker/search_run.h                    pass
run_case somewhere/a.cpp               app/Unit1.h                            pass   # folders not named are not checked

if (( failures > 0 )); then
    echo "$failures case(s) failed" >&2
    exit 1
fi
