#!/usr/bin/env bash
# A terminal that cannot place the cursor (TERM=dumb: no cup) gets one
# clear line on standard error and exit status 1, as an unknown TERM does,
# not a blank screen that takes keys; the file stays as it was.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav9.dsg 1
cp doomsav9.dsg original.dsg
for term in dumb no-such-terminal; do
    # tmux sets the pane's TERM itself, over -e: the shell sets it after.
    start_session -- sh -c 'TERM=$1 "$0" doomsav9.dsg 2>err.txt' "$TT_BIN" "$term"
    wait_for_exit
    [ "$TT_STATUS" = 1 ] || fail "exit status $TT_STATUS with TERM=$term, not 1"
    expect "the normal screen with TERM=$term" fmt_is alternate_on 0
    [ "$(wc -l <err.txt)" = 1 ] || fail "standard error is not one line:"$'\n'"$(cat err.txt)"
    case $term in
        dumb) want="talviron: the terminal type dumb cannot place the cursor" ;;
        *) want="talviron: the terminal type is not known" ;;
    esac
    [ "$(cat err.txt)" = "$want" ] || fail "TERM=$term: standard error '$(cat err.txt)', not '$want'"
    tt_tmux kill-server
done
cmp -s original.dsg doomsav9.dsg || fail "the file changed"
echo "PASS"
