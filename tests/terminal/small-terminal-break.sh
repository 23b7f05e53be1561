#!/usr/bin/env bash
# Ctrl-C while the size message of a too-small terminal shows ends the
# program as anywhere else: exit status 255, "^C" on the normal screen.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav9.dsg 1
start_session -x 80 -y 30 -- "$TT_BIN" doomsav9.dsg
wait_until "size message for 80x30" screen_has "this one is 80x30."
send C-c
wait_for_exit
[ "$TT_STATUS" = 255 ] || fail "exit status $TT_STATUS after Ctrl-C, not 255"
expect "the normal screen back" fmt_is alternate_on 0
mapfile -t lines < <(capture_history)
[ "${lines[3]:-}" = "^C" ] || fail "the line after the banner is '${lines[3]:-}', not '^C'"
echo "PASS"
