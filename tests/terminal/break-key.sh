#!/usr/bin/env bash
# Ctrl-C at the command prompt ends the program with exit status 255 and
# "^C", and leaves the terminal as the shell needs it: echo and canonical
# input on, and a typed command runs.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav4.dsg 1
start_session -e 'PS1=shell$ ' -e HISTFILE= -- bash --norc --noprofile -i
wait_until "shell prompt" row_is 0 'shell$'

# modes WORD: the echo and icanon settings of the terminal, then =WORD.
type_text "modes() { stty -a | tr ' ;' '\n\n' | grep -x -e -echo -e echo -e -icanon -e icanon | tr '\n' ' '; echo \"=\$1\"; }"
send Enter
type_text "modes before"
send Enter
wait_until "stty's settings before the program" screen_has " =before"
before=$(printf '%s\n' "${TT_ROWS[@]}" | grep -e ' =before$')
[ "$before" = "icanon echo =before" ] || fail "the shell's terminal before the program: '$before'"
send C-l     # clear the screen, so that what follows stands alone
wait_until "cleared screen with the prompt on row 0" row_is 0 'shell$'

type_text "$TT_TYPED doomsav4.dsg; echo \"status=\$?\""
send Enter
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
send C-c
status_then_prompt() {   # a status= line, and the shell's prompt under it
    local i
    for i in "${!TT_ROWS[@]}"; do
        [[ ${TT_ROWS[$i]} == status=* ]] && [ "$(row $((i + 1)))" = 'shell$' ] && return 0
    done
    return 1
}
wait_until "exit status printed by the shell, and its prompt" status_then_prompt
mapfile -t lines < <(printf '%s\n' "${TT_ROWS[@]}" | sed 's/[[:space:]]*$//')
expect "'^C' on its own line after the banner" eval '[ "${lines[4]}" = "^C" ]'
expect "status=255 after '^C'" eval '[ "${lines[5]}" = "status=255" ]'
expect "the shell's prompt under it" eval '[ "${lines[6]}" = "shell\$" ]'
expect "the normal screen back" fmt_is alternate_on 0

type_text "modes after"
send Enter
wait_until "stty's settings after the program" screen_has " =after"
after=$(printf '%s\n' "${TT_ROWS[@]}" | grep -e ' =after$')
[ "$after" = "icanon echo =after" ] ||
    fail "the terminal after Ctrl-C has '$after', not 'icanon echo' as before"

type_text 'echo "typed $((6 * 7))"'
send Enter
wait_until "the typed command's output 'typed 42'" screen_has "typed 42"
echo "PASS"
