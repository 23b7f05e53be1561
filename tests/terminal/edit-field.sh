#!/usr/bin/env bash
# C opens the field menu; Space on a row asks for its value; the answer is
# shown on the status screen and written into the file, and nothing else in
# the file changes.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav0.dsg 1
cp doomsav0.dsg original.dsg
start_session -- "$TT_BIN" doomsav0.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "health 100 on row 4" row_at 4 0 "    Health          : 100 "

send C
wait_until "menu help line on row 48 and the marker on the health row" \
    eval 'row_is 48 "$HELP_ROW" && row_at 4 0 ">>  Health"'

# Health: a number.
send Space
wait_until "number prompt on the health row" row_at 4 21 "(0-16777215):"
type_text 150
wait_until "the answer echoed after the prompt" row_at 4 21 "(0-16777215):150"
send Enter
wait_until "health 150 on row 4" row_at 4 0 ">>  Health          : 150 "
expect "the menu still open" row_is 48 "$HELP_ROW"
[ "$(bytes_of doomsav0.dsg 82 3)" = "96 00 00" ] ||
    fail "bytes 82..84 are $(bytes_of doomsav0.dsg 82 3), not 96 00 00 (150)"

# Shotgun, three rows down (Armor, Pistol, Shotgun): a yes/no flag.
expect "no shotgun yet on row 9" row_at 9 0 "    Shotgun         : N"
send Down Down Down
wait_until "marker on the shotgun row (row 9)" row_at 9 0 ">>  Shotgun"
expect "the marker gone from the health row" row_at 4 0 "    Health"
send Space
wait_until "yes/no prompt on the shotgun row" row_at 9 21 "(Y/N):"
type_text y
send Enter
wait_until "shotgun Y on row 9" row_at 9 0 ">>  Shotgun         : Y"
[ "$(bytes_of doomsav0.dsg 178 1)" = "01" ] ||
    fail "byte 178 (shotgun) is $(bytes_of doomsav0.dsg 178 1), not 01"

send Escape
wait_until "command prompt back on row 48" row_is 48 "$PROMPT_ROW"
send Q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after Q, not 0"

# cmp -l: 1-based offsets, octal bytes. 100 -> 150 at 82; 0 -> 1 at 178.
changes=$(cmp -l original.dsg doomsav0.dsg | tr -s ' ' | sed 's/^ //')
expected=$'83 144 226\n179 0 1'
[ "$changes" = "$expected" ] ||
    fail "the file changed in other places than health and shotgun:"$'\n'"$changes"
[ "$(stat -c %s doomsav0.dsg)" = 1200 ] || fail "the file is no longer 1200 bytes"
echo "PASS"
