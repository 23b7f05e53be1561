#!/usr/bin/env bash
# The banner shows on the normal screen during its pause, then the status
# screen takes the full screen: file name, values, and the command prompt.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav3.dsg 1
put24 doomsav3.dsg 82 73

# A pause long enough to be seen even on a busy machine.
start_session -e TALVIRON_BANNER_MS=1000 -- "$TT_BIN" doomsav3.dsg

banner_on_normal_screen() {
    row_is 0 "$TITLE" && row_is 2 "$HYPHENS" && fmt_is alternate_on 0
}
wait_until "banner (title on row 0, 41 hyphens on row 2) on the normal screen" \
    banner_on_normal_screen
expect "the banner's second line on row 1" row_has 1 "Savegame editor for DOOM"

wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "the full screen on the alternate screen" fmt_is alternate_on 1
expect "the title at the top left" row_at 0 0 "$TITLE"
expect "'File: doomsav3.dsg' from column 49 of row 0" row_at 0 49 "File: doomsav3.dsg"
expect "'Ver: version 105' from column 50 of row 1" row_at 1 50 "Ver: version 105"
expect "'Game Desc: TERMINAL TEST' on row 2" row_at 2 44 "Game Desc: TERMINAL TEST"
expect "the health row with 73 on row 4" row_at 4 0 "    Health          : 73 "
expect "the armour row with 50 on row 5" row_at 5 0 "    Armor           : 50 "
expect "'Player: 1 of 1' on row 8" row_at 8 47 "Player: 1 of 1"
expect "the pistol owned on row 8" row_at 8 0 "    Pistol          : Y"
expect "no banner line left on the full screen" not screen_has "$HYPHENS"

send q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after Q, not 0"
echo "PASS"
