#!/usr/bin/env bash
# A terminal that ignores keypad-transmit mode sends the cursor keys as
# ESC [ B and ESC [ A (normal cursor mode), not ESC O B: the field menu's
# marker moves on them just the same, and neither leaves the menu.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav2.dsg 1
start_session -- "$TT_BIN" doomsav2.dsg
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
send C
wait_until "the menu marker on the health row" row_at 4 0 ">>  Health"

# The raw bytes, as such a terminal sends them (tmux's Down would follow
# the pane's cursor-key mode and send ESC O B).
tt_tmux send-keys -t "$TT_SESSION" -H 1b 5b 42 || fail "send-keys -H failed"
wait_until "the marker on the armour row after ESC [ B" row_at 5 0 ">>  Armor"
expect "no marker left on the health row" row_at 4 0 "    Health"
expect "still in the menu (help line on row 48)" row_is 48 "$HELP_ROW"

tt_tmux send-keys -t "$TT_SESSION" -H 1b 5b 41 || fail "send-keys -H failed"
wait_until "the marker back on the health row after ESC [ A" row_at 4 0 ">>  Health"
expect "no marker left on the armour row" row_at 5 0 "    Armor"
expect "still in the menu after ESC [ A" row_is 48 "$HELP_ROW"

send Escape
wait_until "command prompt on row 48 after Escape" row_is 48 "$PROMPT_ROW"
send q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after q, not 0"
echo "PASS"
