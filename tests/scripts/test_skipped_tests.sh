#!/usr/bin/env bash
# The summary of skipped test functions after a test run: counted from the
# QtTest lines of the CTest log, each listed once with its reason.
set -u
script="$1"
data="$2"
fail() { echo "FAIL: $*"; exit 1; }

out="$(bash "$script" "$data/LastTest.log")" || fail "exit status $?"
expected="3 test functions skipped
  TestProjectFile::saveIntoReadOnlyFolder(read-only file) cannot change to an ordinary user to test a read-only folder
  TestProjectFile::saveIntoReadOnlyFolder(writable file) cannot change to an ordinary user to test a read-only folder
  TestProjectFile::saveOnFullDisk() mounting a small file system is not permitted here"
[ "$out" = "$expected" ] || fail "summary of the fixture log:
$out"

# A run without skips says so.
tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
grep -v '^SKIP' "$data/LastTest.log" > "$tmp"
out="$(bash "$script" "$tmp")" || fail "exit status $?"
[ "$out" = "0 test functions skipped" ] || fail "summary without skips: $out"

# No log: an error, not a count.
bash "$script" "$tmp.missing" >/dev/null 2>&1 && fail "a missing log was counted"
echo "PASS"
