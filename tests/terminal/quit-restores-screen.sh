#!/usr/bin/env bash
# Q gives the shell's screen back as it was (the text on it before the
# program started), prints the farewell line after it, and exits with 0.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav2.dsg 1
# The shell puts two lines on the normal screen, then becomes the program.
start_session -- sh -c 'printf "before the editor: one\nbefore the editor: two\n"; exec "$0" "$@"' \
    "$TT_BIN" doomsav2.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "the full screen on the alternate screen" fmt_is alternate_on 1
expect "no shell text on the full screen" not screen_has "before the editor"

send q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after q, not 0"
expect "the normal screen back (alternate screen off)" fmt_is alternate_on 0
expect "the keypad back in normal mode" fmt_is keypad_cursor_flag 0

# From the top of the pane's history: tmux's own "Pane is dead" line at the
# bottom scrolls the screen up by one line.
mapfile -t lines < <(capture_history)
expected=("before the editor: one" "before the editor: two" "$TITLE"
          "Savegame editor for DOOM — values are written at once, in place."
          "$HYPHENS" "$FAREWELL")
for i in "${!expected[@]}"; do
    [ "${lines[$i]:-}" = "${expected[$i]}" ] ||
        fail "line $i of the normal screen is '${lines[$i]:-}', not '${expected[$i]}'"
done
for line in "${lines[@]:${#expected[@]}}"; do
    [[ -z $line || $line == "Pane is dead"* ]] ||
        fail "more on the normal screen after the farewell: '$line'"
done
echo "PASS"
