#!/usr/bin/env bash
# U at the command prompt, on a real DOOM 1.9 save: after M the file is back
# byte for byte; after two edits, two U's take back one each; after another
# program has changed a byte M wrote, U writes nothing and says so on row 46.
FIXTURE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../fixtures" && pwd)/doom1-e1m1.dsg
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

HEALTH=84   # the first player's record at 52, health at +32
UNDONE="Undone: the bytes the last command wrote are as they were."
CHANGED="Not undone: another program has changed those bytes since."

cp "$FIXTURE" game.dsg || fail "cannot copy $FIXTURE"
cp game.dsg original.dsg
same_as() { cmp -s game.dsg "$1"; }

start_session -- "$TT_BIN" game.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "health 100 on row 4" row_at 4 0 "    Health          : 100 "

# U after M.
send M
wait_until "health 199 after M" row_at 4 0 "    Health          : 199 "
not same_as original.dsg || fail "M changed nothing in the file"
send U
undone_shown() { row_is 46 "$UNDONE" && row_at 4 0 "    Health          : 100 "; }
wait_until "the undo notice on row 46 and health 100" undone_shown
same_as original.dsg || fail "after M and U the file differs: $(cmp game.dsg original.dsg)"

# Two edits, two U's.
edit() {   # DOWNS ANSWER ROW SHOWN
    send C
    wait_until "menu help line on row 48" row_is 48 "$HELP_ROW"
    local i
    for (( i = 0; i < $1; i++ )); do send Down; done
    wait_until "marker on row $3" row_at "$3" 0 ">>"
    send Space
    wait_until "the prompt on row $3" row_at "$3" 21 "(0-16777215):"
    type_text "$2"
    send Enter
    wait_until "$4 on row $3" row_at "$3" 0 ">>  $4"
    send Escape
    wait_until "command prompt back on row 48" row_is 48 "$PROMPT_ROW"
}
edit 0 36 4 "Health          : 36 "
cp game.dsg after-first.dsg
edit 1 7 5 "Armor           : 7 "
not same_as after-first.dsg || fail "the armour edit changed nothing in the file"
send U
wait_until "armour 0 again" row_at 5 0 "    Armor           : 0 "
same_as after-first.dsg || fail "the first U did not leave the file as after the first edit"
send u
wait_until "health 100 again" row_at 4 0 "    Health          : 100 "
same_as original.dsg || fail "after two edits and two U's the file differs: $(cmp game.dsg original.dsg)"

# Another program changes a byte M wrote.
send M
wait_until "health 199 after M" row_at 4 0 "    Health          : 199 "
[ "$(bytes_of game.dsg "$HEALTH" 3)" = "c7 00 00" ] ||
    fail "health at $HEALTH is $(bytes_of game.dsg "$HEALTH" 3), not c7 00 00"
put24 game.dsg "$HEALTH" 123
cp game.dsg changed.dsg
send U
wait_until "the notice that another program changed the bytes" row_is 46 "$CHANGED"
expect "health 123 as the other program left it" row_at 4 0 "    Health          : 123 "
same_as changed.dsg || fail "U wrote after another program's change: $(cmp game.dsg changed.dsg)"

send Q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after Q, not 0"
echo "PASS"
