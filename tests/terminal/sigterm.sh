#!/usr/bin/env bash
# SIGTERM ends the program with exit status 143 (128 + 15), and the terminal
# is given back first: the normal screen with the shell's text, the keypad
# in normal mode.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav7.dsg 1
start_session -- sh -c 'printf "shell text before the editor\n"; exec "$0" "$@"' \
    "$TT_BIN" doomsav7.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "the full screen on the alternate screen" fmt_is alternate_on 1
expect "the keypad in application mode" fmt_is keypad_cursor_flag 1
pid=${TT_FMT[pane_pid]}
[ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = talviron ] ||
    fail "the pane's process $pid is not talviron"

kill -TERM "$pid" || fail "cannot send SIGTERM to $pid"
wait_for_exit
[ "$TT_STATUS" = 143 ] || fail "exit status $TT_STATUS after SIGTERM, not 143"
expect "the normal screen back (alternate screen off)" fmt_is alternate_on 0
expect "the keypad back in normal mode" fmt_is keypad_cursor_flag 0
mapfile -t lines < <(capture_history)
[ "${lines[0]:-}" = "shell text before the editor" ] ||
    fail "the shell's text is not on the normal screen's first line: '${lines[0]:-}'"
[ "${lines[1]:-}" = "$TITLE" ] ||
    fail "the banner does not follow the shell's text: '${lines[1]:-}'"
expect "nothing of the status screen on the normal screen" not screen_has "Health"
echo "PASS"
