#!/usr/bin/env bash
# The names ctest lists: none carries a printed parameter ("# GetParam() =",
# which for a struct is its memory bytes and differs between builds), and
# no parameterised case is known only by its number.
# Usage: test-names-test.sh CTEST BUILD-DIR
set -u
ctest=$1 build=$2
names=$("$ctest" --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p') ||
    { echo "FAIL: ctest -N"; exit 1; }
[ -n "$names" ] || { echo "FAIL: ctest lists no tests"; exit 1; }
bad=$(printf '%s\n' "$names" | grep -E '#|GetParam|/[0-9]+$')
[ -z "$bad" ] || { echo "FAIL: names that are not the case's own:"; printf '%s\n' "$bad"; exit 1; }
echo PASS
