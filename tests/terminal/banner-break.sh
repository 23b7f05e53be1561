#!/usr/bin/env bash
# Ctrl-C during the banner (outside the full screen, where the terminal
# itself echoes it as ^C) ends the program with status 255 and one "^C"
# line, not two; SIGINT sent by another process, which the terminal does not
# echo, gives the program's own "^C" line, also once.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"
need_tools pgrep

make_save doomsav1.dsg 1
start_session -e 'PS1=shell$ ' -e HISTFILE= -e TALVIRON_BANNER_MS=20000 -- \
    bash --norc --noprofile -i
wait_until "shell prompt" row_is 0 'shell$'
type_text 'echo $$ >shell.pid; clear'
send Enter
wait_until "the shell's pid" test -s shell.pid

# run_in_banner HOW : the program started, stopped by HOW during its banner;
# its lines and the shell's after it must be the banner, ^C, the status.
run_in_banner() {
    type_text "$TT_TYPED doomsav1.dsg; echo \"status=\$?\""
    send Enter
    wait_until "the banner's hyphens on row 3" row_is 3 "$HYPHENS"
    local program
    program=$(pgrep -P "$(cat shell.pid)" -x talviron) || fail "no talviron under the shell"
    case $1 in
        typed) send C-c ;;
        kill) kill -INT "$program" ;;
    esac
    wait_until "the shell's status line on row 5 ($1)" row_is 5 "status=255"
    expect "one '^C' line after the banner ($1)" row_is 4 "^C"
    expect "the banner untouched ($1)" row_is 1 "$TITLE"
    expect "the normal screen ($1)" fmt_is alternate_on 0
    type_text clear
    send Enter
    wait_until "a cleared screen" row_is 0 'shell$'
}
run_in_banner typed
run_in_banner kill
echo "PASS"
