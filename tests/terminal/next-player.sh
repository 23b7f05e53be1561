#!/usr/bin/env bash
# P in a two-player game shows the second player's values, and P again the
# first player's.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save coop.dsg 2          # presence bytes 1,1,0,0
put24 coop.dsg $((STRIDE + 82)) 42
put_bytes coop.dsg $((STRIDE + 178)) 01      # the second player has a shotgun
start_session -- "$TT_BIN" coop.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "'Player: 1 of 2' on row 8" row_at 8 47 "Player: 1 of 2"
expect "the first player's health 100" row_at 4 0 "    Health          : 100 "
expect "no shotgun for the first player" row_at 9 0 "    Shotgun         : N"

send P
second_player_shown() {
    row_at 8 47 "Player: 2 of 2" && row_at 4 0 "    Health          : 42 " &&
        row_at 9 0 "    Shotgun         : Y" && row_is 48 "$PROMPT_ROW"
}
wait_until "second player's values ('Player: 2 of 2', health 42, shotgun Y)" \
    second_player_shown

send p
first_player_shown() {
    row_at 8 47 "Player: 1 of 2" && row_at 4 0 "    Health          : 100 " &&
        row_at 9 0 "    Shotgun         : N"
}
wait_until "first player's values again after a second P" first_player_shown

send Q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after Q, not 0"
echo "PASS"
