#!/usr/bin/env bash
# Alt+C at the command prompt is not C: the field menu does not open. In the
# menu, Escape leaves it and the command prompt comes back.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save coop.dsg 2
start_session -- "$TT_BIN" coop.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"

# Alt+C, then P: had Alt+C opened the menu, P would do nothing there and the
# menu's help line would stand on row 48.
send M-c
send P
wait_until "'Player: 2 of 2' after Alt+C and P" row_at 8 47 "Player: 2 of 2"
expect "the command prompt on row 48, not the menu's help line" row_is 48 "$PROMPT_ROW"
expect "no menu marker on the health row" row_at 4 0 "    Health"

send C
wait_until "menu help line on row 48 after C" row_is 48 "$HELP_ROW"
expect "the menu marker on the health row" row_at 4 0 ">>  Health"
send Escape
wait_until "command prompt on row 48 after Escape" row_is 48 "$PROMPT_ROW"
expect "the menu marker gone" row_at 4 0 "    Health"

# The prompt takes commands again: P goes back to the first player.
send P
wait_until "'Player: 1 of 2' after Escape and P" row_at 8 47 "Player: 1 of 2"
send Q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after Q, not 0"
echo "PASS"
