#!/usr/bin/env bash
# The scripting options through the real program, as a script would run it:
# no terminal on any standard stream, an unknown terminal type, exit statuses
# and the split between standard output and standard error.
# Usage: command_line_test.sh TALVIRON
set -uo pipefail
talviron=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
passes=0

check() {  # description, then a command that must succeed
    local what=$1; shift
    if "$@"; then passes=$((passes + 1)); else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

# A 1.9 save of one player without map data: enough for the record's fields.
save=$dir/save.dsg
head -c 400 /dev/zero >"$save"
printf 'version 109' | dd of="$save" bs=1 seek=24 conv=notrunc status=none
printf '\001' | dd of="$save" bs=1 seek=43 conv=notrunc status=none
printf 'd' | dd of="$save" bs=1 seek=$((52 + 32)) conv=notrunc status=none  # health 100

# Runs talviron with no terminal anywhere; sets status, out, err.
run() {
    TERM=no-such-terminal TALVIRON_BANNER_MS=0 "$talviron" "$@" </dev/null >"$dir/out" 2>"$dir/err"
    status=$?
    out=$(cat "$dir/out")
    err=$(cat "$dir/err")
}

run --print "$save"
check "--print exits 0" test "$status" = 0
check "--print writes the values on stdout" grep -qx 'Health: 100' "$dir/out"
check "--print writes nothing on stderr" test -z "$err"

run --json "$save"
check "--json exits 0" test "$status" = 0
check "--json is one object" test "${out:0:1}${out: -1}" = "{}"

cp "$save" "$dir/before.dsg"
run --set health=MAX --set god=y "$save"
check "--set exits 0" test "$status" = 0
check "--set reports each change" test "$out" = $'Health: 100 -> 16777215\nGod Mode: N -> Y'
check "--set tells on stderr that the body was not found" grep -q "body was not found" "$dir/err"

cp "$save" "$dir/before.dsg"
run --set health=1 --set bogus=1 "$save"
check "an unknown field exits 1" test "$status" = 1
check "an unknown field is named on stderr" grep -q 'no field named "bogus"' "$dir/err"
check "an unknown field writes nothing" cmp -s "$save" "$dir/before.dsg"
check "an error prints nothing on stdout" test -z "$out"

run --set health "$save"
check "a malformed --set is a usage error, 2" test "$status" = 2

run --print "$dir/missing.dsg"
check "a missing file exits 1" test "$status" = 1

run --help
check "--help exits 0" test "$status" = 0
for option in --print --json --set --max --player --check --list; do
    check "--help names $option" grep -q -- "$option" "$dir/out"
done

# --check through the program: 0 sound, 1 a problem, 2 usage.
fixtures=$(cd "$(dirname "$0")/../fixtures" && pwd)
run --check "$fixtures/doom2-map01.dsg" "$fixtures/woof-map01.dsg"
check "--check of sound saves exits 0" test "$status" = 0
check "--check says ok per file" test "$(grep -c ': ok (' "$dir/out")" = 2
run --check "$fixtures/chocolate-map20.dsg"
check "--check of the doll (a note) exits 0" test "$status" = 0
check "--check names the doll's offset" grep -q ":73552: note: 2 map objects name player 1" "$dir/out"
run --check
check "--check without a file exits 2" test "$status" = 2
run --list "$fixtures"
check "--list of the fixtures exits 0" test "$status" = 0
check "--list names each fixture on a line of its own" \
    test "$(grep -c -v '^  ' "$dir/out")" = "$(ls "$fixtures"/*.dsg | wc -l)"
check "--list's other lines fit 100 columns" \
    test "$(grep '^  ' "$dir/out" | awk 'length > 100' | wc -l)" = 0

# The plain form keeps its meaning: FILE first opens the editor, which
# needs a terminal, so here it fails as it always did.
run "$save" --print
check "FILE --print is still the editor" test "$status" = 1
check "FILE --print asks for a terminal" grep -q "needs a terminal" "$dir/err"
check "the editor did not write the file" cmp -s "$save" "$dir/before.dsg"

echo "$passes passed, $failures failed"
test "$failures" = 0
