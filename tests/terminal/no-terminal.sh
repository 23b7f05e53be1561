#!/usr/bin/env bash
# With standard input not a terminal, the program says so in one line on
# standard error and exits with status 1, leaving the file alone.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav8.dsg 1
cp doomsav8.dsg original.dsg
status=0
TALVIRON_BANNER_MS=0 timeout 10 "$TT_BIN" doomsav8.dsg </dev/null >out.txt 2>err.txt ||
    status=$?
[ "$status" != 124 ] || fail "the program did not end within 10 s"
[ "$status" = 1 ] || fail "exit status $status, not 1; stderr: $(cat err.txt)"
[ "$(wc -l <err.txt)" = 1 ] || fail "standard error is not one line:"$'\n'"$(cat err.txt)"
grep -q '^talviron: .*terminal' err.txt || fail "the line on standard error: $(cat err.txt)"
cmp -s original.dsg doomsav8.dsg || fail "the file changed"
grep -q $'\e' out.txt && fail "control sequences on standard output: $(od -c out.txt | head)"
echo "PASS"
