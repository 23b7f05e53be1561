#!/usr/bin/env bash
# Control bytes in the savegame's description (a title change, a clear
# screen, a colour change) are shown as glyphs, never sent to the terminal:
# the pane's title stays, and the rest of the screen is intact.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav5.dsg 1
# ESC ] 2 ; P W N E D BEL   ESC [ 2 J   ESC [ 3 1 m   and a zero byte.
put_bytes doomsav5.dsg 0 1b 5d 32 3b 50 57 4e 45 44 07 1b 5b 32 4a 1b 5b 33 31 6d 00
# In a UTF-8 locale ESC shows as ←, its code page 437 glyph, and BEL as •:
# a byte of the savegame is shown, never obeyed.
shown='←]2;PWNED•←[2J←[31m'

# The shell gives the pane its title, then becomes the program.
start_session -e LANG=C.UTF-8 -- \
    sh -c 'printf "\033]2;%s\033\\" "title before"; exec "$0" "$@"' "$TT_BIN" doomsav5.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "the pane's title set by the shell" fmt_is pane_title "title before"
expect "the description's escape sequences as glyphs from column 55 of row 2" \
    row_at 2 44 "Game Desc: ←]2;PWNED•"
expect "the end of the description as glyphs on row 2" eval '[[ $(row 2) == *"←[2J←[31m" ]]'
description_row=$(row 2)
expect "the title row intact" row_at 0 0 "$TITLE"
expect "'File:' on row 0" row_at 0 49 "File: doomsav5.dsg"
expect "'Ver: version 105' on row 1" row_at 1 50 "Ver: version 105"
expect "the heading under it intact" row_is 3 "Personal:"
expect "the health row intact" row_at 4 0 "    Health          : 100 "

send q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after q, not 0"
expect "the pane's title unchanged after the program" fmt_is pane_title "title before"
expect "the farewell line on the normal screen" screen_has "$FAREWELL"

# Every byte of the description has its glyph, and nothing follows it.
expected_row="$(printf '%44s' '')Game Desc: $shown"
[ "$description_row" = "$expected_row" ] || fail "row 2 is '$description_row', not '$expected_row'"
echo "PASS"
