#!/usr/bin/env bash
# Says how many test functions (or data rows) the last CTest run skipped, and
# which, from the QtTest output CTest keeps in its log. A skipped function is
# one that could not run here (no rights to change user, to mount, ...); CTest
# counts its executable as passed, so this line is where a skip shows.
#   bash scripts/skipped-tests.sh [LOG]    (default: Testing/Temporary/LastTest.log)
set -euo pipefail

log="${1:-Testing/Temporary/LastTest.log}"
if [ ! -r "$log" ]; then
    echo "skipped-tests: cannot read $log" >&2
    exit 1
fi

# QtTest writes "SKIP   : Class::function(row) reason" for each skip.
skips="$(grep -a '^SKIP   : ' "$log" | sed 's/^SKIP   : //' | LC_ALL=C sort -u || true)"
if [ -z "$skips" ]; then
    count=0
else
    count="$(printf '%s\n' "$skips" | wc -l)"
fi
if [ "$count" -eq 1 ]; then
    echo "1 test function skipped"
else
    echo "$count test functions skipped"
fi
[ -n "$skips" ] && printf '%s\n' "$skips" | sed 's/^/  /'
exit 0
