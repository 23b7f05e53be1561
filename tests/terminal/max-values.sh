#!/usr/bin/env bash
# M writes the maximum values at once: they show on the status screen and
# are in the file.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav1.dsg 1
start_session -- "$TT_BIN" doomsav1.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "health 100 before M" row_at 4 0 "    Health          : 100 "

send M
# The rows are drawn top to bottom: all of them are waited for together.
max_values_shown() {
    row_at 4 0 "    Health          : 199 " && row_at 5 0 "    Armor           : 200 " &&
        row_at 13 0 "    BFG 9000        : Y" && row_at 17 0 "    Bullets         : 16777215" &&
        row_at 23 0 "    Blue Card Key   : Y" && row_is 48 "$PROMPT_ROW"
}
wait_until "max values on the screen (health 199, armour 200, BFG, bullets, blue card)" \
    max_values_shown

check_bytes() {   # OFFSET COUNT EXPECTED WHAT
    local got; got=$(bytes_of doomsav1.dsg "$1" "$2")
    [ "$got" = "$3" ] || fail "$4: bytes at $1 are '$got', not '$3'"
}
check_bytes 82 3 "c7 00 00" "health 199"
check_bytes 86 3 "c8 00 00" "armour 200"
check_bytes 194 1 "01" "BFG"
check_bytes 202 3 "ff ff ff" "bullets"
check_bytes 218 3 "ff ff ff" "bullets' maximum"
check_bytes 118 1 "01" "blue card key"
# The second player's record is not the current player's: left alone.
check_bytes $((STRIDE + 82)) 3 "00 00 00" "the second record's health"

send q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after Q, not 0"
echo "PASS"
