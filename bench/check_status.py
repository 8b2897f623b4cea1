#!/usr/bin/env python3
"""Fails when a timed run ended with a status other than 0 (found), 1 (nothing
found) or 2 (some workbook of the corpus could not be searched, which the corpus
holds on purpose): hyperfine must be told to ignore failures for those, which
would also let a crash pass as a figure.

    check_status.py TIMES_JSON
"""
import json
import sys

bad = []
for result in json.load(open(sys.argv[1]))["results"]:
    codes = sorted({c for c in result.get("exit_codes", []) if c not in (0, 1, 2)})
    if codes:
        bad.append(f'"{result["command"]}" ended with status {", ".join(map(str, codes))}')
    if "exit_codes" not in result:
        bad.append(f'"{result["command"]}": hyperfine recorded no exit status')
for line in bad:
    print(f"bench: {line}", file=sys.stderr)
sys.exit(4 if bad else 0)
