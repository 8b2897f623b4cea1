#!/usr/bin/env python3
"""Fails when a timed run ended with a status other than 0 (found) or 1 (nothing
found): hyperfine must be told to ignore failures for veskaro-grep's 1, which
would also let a crash pass as a figure.

    check_status.py TIMES_JSON
"""
import json
import sys

bad = []
for result in json.load(open(sys.argv[1]))["results"]:
    codes = sorted({c for c in result.get("exit_codes", []) if c not in (0, 1)})
    if codes:
        bad.append(f'"{result["command"]}" ended with status {", ".join(map(str, codes))}')
    if "exit_codes" not in result:
        bad.append(f'"{result["command"]}": hyperfine recorded no exit status')
for line in bad:
    print(f"bench: {line}", file=sys.stderr)
sys.exit(4 if bad else 0)
