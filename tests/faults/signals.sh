#!/usr/bin/env bash
# Signals and resizes in a real terminal (tmux): after an edit, each signal
# ends the program with its status (Ctrl-C 255 and "^C", SIGTERM 143,
# SIGHUP 129) or suspends it (Ctrl-Z, then fg redraws it); a resize at each
# kind of prompt redraws and the session goes on. Afterwards the shell's
# terminal has echo and icanon on and the normal screen, and the file differs
# from the original only in the whole fields written.
# Usage: signals.sh PATH-OF-TALVIRON CASE   (CASE: int term hup tstp resize)
. "$(dirname "${BASH_SOURCE[0]}")/../terminal/lib.sh"
tt_init "$1"
case_name=${2:?case}

make_save s.dsg 1
cp s.dsg original.dsg
start_session -e 'PS1=shell$ ' -e HISTFILE= -- bash --norc --noprofile -i
wait_until "shell prompt" row_is 0 'shell$'
type_text 'echo $$ >shell.pid; clear'
send Enter
wait_until "the shell's pid" test -s shell.pid
type_text "$(printf '%q' "$TT_BIN") s.dsg; echo \"status=\$?\""
send Enter
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
program=$(pgrep -P "$(cat shell.pid)" -x talviron) || fail "no talviron under the shell"

# resize: to 100x60 and back to 80x50 at the prompt; the screen comes back.
resize_and_back() {
    tt_tmux resize-window -t "$TT_SESSION" -x 100 -y 60 || fail "resize failed"
    wait_until "the larger pane" eval 'snapshot; [ "${TT_FMT[pane_width]}" = 100 ]'
    tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 50 || fail "resize failed"
    wait_until "$1 after the resize" row_is 48 "$2"
}

# The edit made before any signal: health 150, through C, Space, 150, Enter.
send c
wait_until "field menu's help line" row_is 48 "$HELP_ROW"
[ "$case_name" = resize ] && resize_and_back "the menu's help line" "$HELP_ROW"
send Space
wait_until "the count prompt" row_at 4 21 "(0-16777215):"
[ "$case_name" = resize ] && resize_and_back "the help line under the answer prompt" "$HELP_ROW"
[ "$case_name" = resize ] && expect "the answer prompt kept" row_at 4 21 "(0-16777215):"
type_text 150
send Enter
wait_until "health 150 on screen" row_at 4 4 "Health          : 150"
send Escape
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
[ "$case_name" = resize ] && resize_and_back "the command prompt" "$PROMPT_ROW"

expected=0
case $case_name in
    int) send C-c; expected=255 ;;
    term) kill -TERM "$program"; expected=143 ;;
    hup) kill -HUP "$program"; expected=129 ;;
    tstp)
        send C-z
        wait_until "the shell's job-control line" screen_has "Stopped"
        expect "the normal screen while stopped" fmt_is alternate_on 0
        type_text fg
        send Enter
        wait_until "the status screen redrawn on resume" row_is 48 "$PROMPT_ROW"
        expect "health still shown as 150" row_at 4 4 "Health          : 150"
        send q
        # The shell printed status=148 when the job stopped; fg's status is
        # the program's.
        wait_until "the farewell line" screen_has "$FAREWELL"
        type_text 'echo "resumed-status=$?"'
        send Enter
        wait_until "fg's status" screen_has "resumed-status="
        expect "exit status 0 after fg and q" screen_has "resumed-status=0" ;;
    resize) send q ;;
    *) fail "unknown case $case_name" ;;
esac
# The command line itself holds "status=", so wait for the full line.
wait_until "exit status $expected printed by the shell" screen_has "status=$expected"
[ "$case_name" = int ] && expect "'^C' printed" screen_has "^C"
expect "the normal screen back" fmt_is alternate_on 0

type_text "stty -a | tr ' ;' '\n\n' | grep -x -e echo -e icanon | tr '\n' ' '; echo =modes"
send Enter
wait_until "stty's settings" screen_has " =modes"
printf '%s\n' "${TT_ROWS[@]}" | grep -q -e '^icanon echo =modes' ||
    fail "the terminal lacks echo or icanon: $(printf '%s\n' "${TT_ROWS[@]}" | grep -e '=modes$')"

# No byte outside the health field (82-84) differs from the original.
outside=$(cmp -l original.dsg s.dsg | awk '$1 - 1 < 82 || $1 - 1 > 84 {print $1 - 1}' | tr '\n' ' ')
[ -z "$outside" ] || fail "bytes changed outside the health field at: $outside"
[ "$(stat -c %s s.dsg)" = "$(stat -c %s original.dsg)" ] || fail "the file's size changed"
[ "$(bytes_of s.dsg 82 3)" = "96 00 00" ] || fail "health bytes $(bytes_of s.dsg 82 3)"
echo "PASS"
