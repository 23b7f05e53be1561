#!/usr/bin/env bash
# In a terminal smaller than 80x50 the program shows what it needs and what
# it has; made large enough, it shows the status screen and takes keys; Q in
# the size message ends the program normally.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav6.dsg 1
start_session -x 80 -y 30 -- "$TT_BIN" doomsav6.dsg
# Only resize-window changes the size of a window that no client shows.
tt_tmux set-option -w -t "$TT_SESSION" window-size manual || fail "cannot set window-size"
resize() {
    tt_tmux resize-window -t "$TT_SESSION" -x "$1" -y "$2" || fail "resize-window failed"
}

size_message() {   # COLUMNSxROWS
    screen_has "TALVIRON needs a terminal of at least 80x50;" &&
        screen_has "this one is $1." && screen_has "Make it larger, or press Q to quit."
}
wait_until "size message for 80x30" size_message 80x30
expect "no status screen in a small terminal" not screen_has "Health"

resize 80 49
wait_until "size message for 80x49" size_message 80x49

resize 80 50
wait_until "command prompt on row 48 at 80x50" row_is 48 "$PROMPT_ROW"
expect "the status screen's title row" row_at 0 49 "File: doomsav6.dsg"
expect "the health row" row_at 4 0 "    Health          : 100 "
expect "no size message left" not screen_has "needs a terminal"

# A key after the resize: M gives health 199. (Each resize once queued a
# KEY_RESIZE for the next, and keys were never read again.)
send M
wait_until "health 199 after M following the resize" row_at 4 0 "    Health          : 199 "

resize 80 30
wait_until "size message for 80x30 again" size_message 80x30
send Q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after Q in the size message, not 0"
expect "the normal screen back" fmt_is alternate_on 0
expect "the farewell line" screen_has "$FAREWELL"
echo "PASS"
