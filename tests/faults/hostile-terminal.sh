#!/usr/bin/env bash
# A hostile savegame in a real terminal (tmux): descriptions holding every
# byte 1-255 and escape sequences (DCS, OSC 52 clipboard, leave the
# alternate screen, hide the cursor, colours) are shown as code page 437
# glyphs, never sent to the terminal: the pane stays on the alternate screen
# while the program runs; after Q its title and modes are as before, no
# clipboard buffer was set, and the shell's next output has no colours.
# Usage: hostile-terminal.sh PATH-OF-TALVIRON
. "$(dirname "${BASH_SOURCE[0]}")/../terminal/lib.sh"
tt_init "$1"

# Code page 437, byte by byte (0 is a blank cell, 255 a no-break space).
CP437=" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
for (( b = 32; b < 127; b++ )); do printf -v c "\\x$(printf %02x $b)"; CP437+=$c; done
CP437+="⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
CP437+="└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■"$'\u00a0'
[ "${#CP437}" = 256 ] || fail "the glyph table has ${#CP437} entries"

# glyphs FIRST LAST : the glyphs of the bytes FIRST..LAST.
glyphs() { local b s=""; for (( b = $1; b <= $2; b++ )); do s+=${CP437:b:1}; done; printf '%s' "$s"; }
# glyphs_of TEXT : the glyphs of TEXT's bytes (ASCII and ESC only).
glyphs_of() { local t=${1//$'\e'/←}; printf '%s' "$t"; }

# The escape sequences, each ended by ST (ESC \) or a final byte.
DCS=$'\eP+q544e\e\\'                  # a terminfo query
OSC52=$'\e]52;c;SElHSA==\e\\'         # sets the clipboard to "HIDE"
LEAVE_ALT=$'\e[?1049l'
HIDE_CURSOR=$'\e[?25l'
COLOURS=$'\e[31;42m'
ESCAPES=$DCS$OSC52$LEAVE_ALT$HIDE_CURSOR$COLOURS

# The shell in the pane: its title, and what it prints after the program.
make_save all.dsg 1
{ for (( b = 1; b < 256; b++ )); do printf "\\x$(printf %02x $b)"; done
  printf '%s\0' "$ESCAPES"; } | dd of=all.dsg conv=notrunc status=none || fail "cannot write all.dsg"
cp all.dsg all-original.dsg

MODES=(pane_title alternate_on cursor_flag keypad_flag keypad_cursor_flag insert_flag
       origin_flag wrap_flag mouse_any_flag mouse_all_flag mouse_standard_flag
       mouse_button_flag mouse_sgr_flag mouse_utf8_flag)
modes() {
    local f=""; for m in "${MODES[@]}"; do f+="$m=#{$m} "; done
    tt_tmux display-message -p -t "$TT_SESSION" "$f" || fail "display-message failed"
}

start_session -e 'PS1=shell$ ' -e HISTFILE= -e LANG=C.UTF-8 -- bash --norc --noprofile -i
wait_until "shell prompt" row_is 0 'shell$'
type_text 'printf "\033]2;%s\033\\" "title before"; clear'
send Enter
wait_until "the title set by the shell" fmt_is pane_title "title before"
wait_until "the shell prompt after clear" row_is 0 'shell$'
before=$(modes)
buffers_before=$(tt_tmux list-buffers)

type_text "$TT_TYPED all.dsg; echo \"status=\$?\""
send Enter
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "the alternate screen while the program runs" fmt_is alternate_on 1
expect "the title unchanged while the program runs" fmt_is pane_title "title before"
# The description (at 0) runs on into the version (at 24); each is shown
# from column 55 of its own row and no further: bytes 1-25 on row 2, and on
# row 1 bytes 25-39, as far as the format's name beside them leaves room.
expect "bytes 25-39 as glyphs on row 1" row_at 1 50 "Ver: $(glyphs 25 39) (unknown)"
expect "bytes 1-25 as glyphs on row 2" row_at 2 44 "Game Desc: $(glyphs 1 25)"
expect "the personal heading intact" row_is 3 "Personal:"
expect "the health row intact" row_at 4 0 "    Health          : "
expect "the weapons heading intact" row_is 7 "Weapons:"
expect "the command prompt intact" row_is 48 "$PROMPT_ROW"
send q
wait_until "the program's exit status" screen_has "status=0"
after=$(modes)
[ "$after" = "$before" ] || fail "the pane's title or modes changed: before '$before', after '$after'"
[ "$(tt_tmux list-buffers)" = "$buffers_before" ] || fail "a paste buffer was set: $(tt_tmux list-buffers)"
cmp -s all.dsg all-original.dsg || fail "the savegame changed"

# The shell's output after the program (its status line, printed at once,
# and the next command's) carries no colour or attribute.
type_text 'echo AFTER'
send Enter
wait_until "AFTER printed" eval 'printf "%s\n" "${TT_ROWS[@]}" | grep -qx AFTER'
capture=$(tt_tmux capture-pane -e -p -t "$TT_SESSION") || fail "capture-pane -e failed"
for text in status=0 AFTER; do
    # The line that, without its SGR sequences, is TEXT alone.
    line=$(printf '%s\n' "$capture" | awk -v t="$text" '{ s = $0; gsub(/\033\[[0-9;:]*m/, "", s); if (s == t) print }')
    [ -n "$line" ] || fail "no line '$text' in capture-pane -e"
    sgr=$(printf '%s' "$line" | grep -ao $'\e\\[[0-9;:]*m' | grep -av -x -e $'\e\\[0\\?m' | tr '\e' '^')
    [ -z "$sgr" ] || fail "the shell's line '$text' after the program has attributes: $sgr"
done
tt_tmux kill-session -t "$TT_SESSION"

# Bytes 1-24 in the description alone (the version's first byte zero): each
# is its glyph, 7, 8, 10 and 13 too (•, ◘, ◙, ♪); none rings, moves the
# cursor or goes down a row.
make_save low.dsg 1
{ for (( b = 1; b < 25; b++ )); do printf "\\x$(printf %02x $b)"; done; printf '\0'; } |
    dd of=low.dsg conv=notrunc status=none || fail "cannot write low.dsg"
start_session -e LANG=C.UTF-8 -- "$TT_BIN" low.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "bytes 1-24 as glyphs on row 2" row_is 2 "$(printf '%44s' '')Game Desc: $(glyphs 1 24)"
expect "the personal heading intact" row_is 3 "Personal:"
send q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS, not 0"
tt_tmux kill-session -t "$TT_SESSION"

# The escape sequences in the description alone, running on into the version
# (each cut at the end of its row).
make_save esc.dsg 1
printf '%s\0' "$ESCAPES" | dd of=esc.dsg conv=notrunc status=none || fail "cannot write esc.dsg"
shown=$(glyphs_of "$ESCAPES")
start_session -e LANG=C.UTF-8 -- "$TT_BIN" esc.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "the alternate screen despite ESC [ ? 1049 l" fmt_is alternate_on 1
expect "the sequences' first 25 bytes as glyphs on row 2" row_at 2 44 "Game Desc: ${shown:0:25}"
expect "from byte 24 on, 15 of them as glyphs on row 1" row_at 1 50 "Ver: ${shown:24:15} (unknown)"
send q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS, not 0"
expect "the normal screen after the program" fmt_is alternate_on 0
echo "PASS"
