#!/usr/bin/env bash
# Signals and resizes in a real terminal (tmux): after an edit, each signal
# ends the program with its status (Ctrl-C 255 and "^C", SIGTERM 143,
# SIGHUP 129, and 128 + the signal for SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
# SIGPIPE) or suspends it (Ctrl-Z, then fg redraws it); a resize at each
# kind of prompt redraws and the session goes on. Afterwards the shell's
# terminal has echo and icanon on and the normal screen, and the file differs
# from the original only in the whole fields written.
# The hup-* cases close the terminal through tmux itself (kill-pane,
# kill-session, kill-server): the program runs under a wrapper shell that
# outlives the hangup and writes the program's exit status to a file, as
# the pane is gone; the program must end with 129 and leave no process.
# xfsz runs the program under ulimit -f 0: SIGXFSZ does not kill it, and
# as an edit never lengthens the file, the limit does not stop it either:
# the edit lands whole, and Q ends with 0. nofile runs it under ulimit -n 4 (no
# descriptor to spare): SIGTERM still ends it in order with 143.
# Usage: signals.sh PATH-OF-TALVIRON CASE
#   (CASE: int term hup quit usr1 usr2 alrm pipe tstp resize resize-yesno
#          resize-skill hup-pane hup-session hup-server xfsz nofile)
. "$(dirname "${BASH_SOURCE[0]}")/../terminal/lib.sh"
tt_init "$1"
need_tools pgrep
case_name=${2:?case}

make_save s.dsg 1
cp s.dsg original.dsg
case $case_name in
hup-*)
    # The wrapper is the pane's process (the session leader, which the
    # hangup reaches); it survives it and records the program's status.
    start_session -- sh -c 'trap "echo hup >>wrapper-hup" HUP
        "$0" s.dsg; echo $? >status.new; mv status.new status' "$TT_BIN"
    wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
    wrapper=${TT_FMT[pane_pid]}
    program=$(pgrep -P "$wrapper" -x talviron) || fail "no talviron under the wrapper" ;;
*)
    start_session -e 'PS1=shell$ ' -e HISTFILE= -- bash --norc --noprofile -i
    wait_until "shell prompt" row_is 0 'shell$'
    type_text 'echo $$ >shell.pid; clear'
    send Enter
    wait_until "the shell's pid" test -s shell.pid
    case $case_name in
        xfsz) limit="ulimit -f 0" ;;
        nofile) limit="ulimit -n 4" ;;
        *) limit="" ;;
    esac
    if [ -n "$limit" ]; then
        type_text "($limit; exec $TT_TYPED s.dsg); echo \"status=\$?\""
    else
        type_text "$TT_TYPED s.dsg; echo \"status=\$?\""
    fi
    send Enter
    wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
    program=$(pgrep -P "$(cat shell.pid)" -x talviron) || fail "no talviron under the shell" ;;
esac

# resize: to 100x60 and back to 80x50 at the prompt; the screen comes back.
resize_and_back() {
    tt_tmux resize-window -t "$TT_SESSION" -x 100 -y 60 || fail "resize failed"
    wait_until "the larger pane" eval 'snapshot; [ "${TT_FMT[pane_width]}" = 100 ]'
    tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 50 || fail "resize failed"
    wait_until "$1 after the resize" row_is 48 "$2"
}

# resize_small_and_back ROW COLUMN TEXT : to 80x30, where the program shows
# only its size message, and back to 80x50: the whole screen is drawn anew,
# and TEXT (a prompt and what was typed after it) must be on it again.
resize_small_and_back() {
    tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 30 || fail "resize failed"
    wait_until "the size message in the small pane" screen_has "this one is 80x30."
    tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 50 || fail "resize failed"
    wait_until "'$3' on row $1 redrawn after the resize" row_at "$1" "$2" "$3"
    expect "no size message left" not screen_has "needs a terminal"
    expect "the answer's help line on row 48 after the resize" row_is 48 "$ANSWER_HELP_ROW"
}

# Polls a condition on files or processes (no tmux: the pane may be gone).
poll_for() {   # SECONDS PREDICATE [ARG]...
    local deadline=$(( ${EPOCHREALTIME/./} + $1 * 1000000 )); shift
    until "$@"; do
        (( ${EPOCHREALTIME/./} < deadline )) || return 1
        sleep 0.02
    done
}

# The edit made before any signal: health 150, through C, Space, 150, Enter.
send c
wait_until "field menu's help line" row_is 48 "$HELP_ROW"
[ "$case_name" = resize ] && resize_and_back "the menu's help line" "$HELP_ROW"
send Space
wait_until "the count prompt" row_at 4 21 "(0-16777215):"
[ "$case_name" = resize ] && resize_and_back "the help line under the answer prompt" "$ANSWER_HELP_ROW"
[ "$case_name" = resize ] && wait_until "the answer prompt kept" row_at 4 21 "(0-16777215):"
type_text 150
send Enter
wait_until "health 150 on screen" row_at 4 4 "Health          : 150"
# Fields written besides health (82-84), as "first last" offsets.
extra_fields=()
case $case_name in
    resize-yesno)
        # Down x3 from health: armour, pistol, shotgun (byte 178).
        send Down Down Down
        wait_until "the marker on the shotgun row" row_at 9 0 ">>  Shotgun         : N"
        send Space
        wait_until "the yes/no prompt" row_at 9 21 "(Y/N):"
        resize_and_back "the help line under the yes/no prompt" "$ANSWER_HELP_ROW"
        wait_until "the yes/no prompt kept" row_at 9 0 ">>  Shotgun         :(Y/N):"
        type_text ye
        wait_until "'ye' typed at the yes/no prompt" row_at 9 21 "(Y/N):ye"
        resize_small_and_back 9 0 ">>  Shotgun         :(Y/N):ye"
        type_text s
        wait_until "'yes' at the prompt" row_at 9 21 "(Y/N):yes"
        send Enter
        wait_until "the shotgun shown as Y" row_at 9 4 "Shotgun         : Y"
        extra_fields=("178 178") ;;
    resize-skill)
        # Up from the first stop wraps round to the skill (byte 40).
        send Up
        wait_until "the marker on the skill row" row_at 44 0 ">>  Skill           : 2"
        send Space
        wait_until "the skill prompt" row_at 44 21 "(0-4):"
        resize_and_back "the help line under the skill prompt" "$ANSWER_HELP_ROW"
        wait_until "the skill prompt kept" row_at 44 0 ">>  Skill           :(0-4):"
        type_text 0
        wait_until "'0' typed at the skill prompt" row_at 44 21 "(0-4):0"
        resize_small_and_back 44 0 ">>  Skill           :(0-4):0"
        type_text 3
        wait_until "'03' at the prompt" row_at 44 21 "(0-4):03"
        send Enter
        wait_until "the skill shown as 3" row_at 44 4 "Skill           : 3"
        extra_fields=("40 40") ;;
esac
send Escape
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
[ "$case_name" = resize ] && resize_and_back "the command prompt" "$PROMPT_ROW"

expected=0
case $case_name in
    int) send C-c; expected=255 ;;
    term) kill -TERM "$program"; expected=143 ;;
    hup) kill -HUP "$program"; expected=129 ;;
    quit) kill -QUIT "$program"; expected=131 ;;
    usr1) kill -USR1 "$program"; expected=138 ;;
    usr2) kill -USR2 "$program"; expected=140 ;;
    alrm) kill -ALRM "$program"; expected=142 ;;
    pipe) kill -PIPE "$program"; expected=141 ;;
    nofile) kill -TERM "$program"; expected=143 ;;
    xfsz)
        send q
        wait_until "the farewell line" screen_has "$FAREWELL" ;;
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
    resize|resize-*) send q ;;
    hup-*)
        case $case_name in
            hup-pane) tt_tmux kill-pane -t "$TT_SESSION" || fail "kill-pane failed" ;;
            hup-session) tt_tmux kill-session -t "$TT_SESSION" || fail "kill-session failed" ;;
            hup-server) tt_tmux kill-server || fail "kill-server failed" ;;
        esac
        if ! poll_for "$TT_TIMEOUT" test -s status; then
            # Still running on a terminal that has hung up: stop it.
            alive "$program" && kill -KILL "$program"
            fail "the program did not end after the hangup"
        fi
        status=$(cat status)
        [ "$status" = 129 ] || fail "exit status $status after the hangup, not 129"
        poll_for 5 not alive "$program" || fail "the program $program is still there"
        poll_for 5 not alive "$wrapper" || fail "the wrapper $wrapper is still there"
        # Nothing left running in the pane's session (the wrapper was its
        # leader); zombies not yet reaped by tmux or init do not count.
        left=""
        for pid in $(pgrep -s "$wrapper"); do alive "$pid" && left+="$pid "; done
        [ -z "$left" ] || fail "processes left in the pane's session: $left"
        [ -s wrapper-hup ] || fail "the wrapper saw no SIGHUP: no hangup happened" ;;
    *) fail "unknown case $case_name" ;;
esac
if [[ $case_name != hup-* ]]; then
# The command line itself holds "status=", so wait for the full line.
wait_until "exit status $expected printed by the shell" screen_has "status=$expected"
[ "$case_name" = int ] && expect "'^C' printed" screen_has "^C"
expect "the normal screen back" fmt_is alternate_on 0

type_text "stty -a | tr ' ;' '\n\n' | grep -x -e echo -e icanon | tr '\n' ' '; echo =modes"
send Enter
wait_until "stty's settings" screen_has " =modes"
printf '%s\n' "${TT_ROWS[@]}" | grep -q -e '^icanon echo =modes' ||
    fail "the terminal lacks echo or icanon: $(printf '%s\n' "${TT_ROWS[@]}" | grep -e '=modes$')"
fi

# No byte outside the fields written (health 82-84, and the case's own)
# differs from the original.
ranges="82 84 ${extra_fields[*]}"
outside=$(cmp -l original.dsg s.dsg | awk -v ranges="$ranges" '
    BEGIN { n = split(ranges, r, " ") }
    { o = $1 - 1; inside = 0
      for (i = 1; i < n; i += 2) if (o >= r[i] && o <= r[i + 1]) inside = 1
      if (!inside) print o }' | tr '\n' ' ')
[ -z "$outside" ] || fail "bytes changed outside the fields written at: $outside"
[ "$(stat -c %s s.dsg)" = "$(stat -c %s original.dsg)" ] || fail "the file's size changed"
[ "$(bytes_of s.dsg 82 3)" = "96 00 00" ] || fail "health bytes $(bytes_of s.dsg 82 3)"
case $case_name in
    resize-yesno) [ "$(bytes_of s.dsg 178 1)" = 01 ] || fail "shotgun byte $(bytes_of s.dsg 178 1)" ;;
    resize-skill) [ "$(bytes_of s.dsg 40 1)" = 03 ] || fail "skill byte $(bytes_of s.dsg 40 1)" ;;
esac
echo "PASS"
