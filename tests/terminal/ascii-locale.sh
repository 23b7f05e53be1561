#!/usr/bin/env bash
# In a locale without UTF-8 (LC_ALL=C) the program sends the terminal
# nothing but ASCII: the banner's em dash goes as '-'. In a UTF-8 locale the
# same line goes as it is, em dash and all. Checked on the bytes the pane
# received (tmux pipe-pane), from the banner to the farewell.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tt_init "$@"

make_save doomsav6.dsg 1
for locale in C C.UTF-8; do
    rm -f go out.bin
    # The program starts once the pane's output is being recorded.
    start_session -e LC_ALL=$locale -- sh -c \
        'while [ ! -e go ]; do sleep 0.01; done; exec "$0" "$@"' "$TT_BIN" doomsav6.dsg
    tt_tmux pipe-pane -o -t "$TT_SESSION" 'cat >out.bin' || fail "pipe-pane failed"
    touch go
    wait_until "command prompt on row 48 ($locale)" row_is 48 "$PROMPT_ROW"
    send q
    wait_for_exit
    [ "$TT_STATUS" = 0 ] || fail "exit status $TT_STATUS after q ($locale), not 0"
    wait_until "the farewell line recorded ($locale)" grep -q -a "$FAREWELL" out.bin
    case $locale in
        C)
            grep -q -a -F "Savegame editor for DOOM - values are written at once, in place." out.bin ||
                fail "no ASCII banner line in: $(grep -a 'Savegame' out.bin | od -c | head)"
            if LC_ALL=C grep -q -P '[\x80-\xFF]' out.bin; then
                fail "bytes beyond ASCII sent: $(LC_ALL=C grep -a -o -P '.{0,20}[\x80-\xFF]+' out.bin | head -3 | od -c | head)"
            fi ;;
        *)
            grep -q -a -F "Savegame editor for DOOM — values are written at once, in place." out.bin ||
                fail "the UTF-8 banner line not sent as it is" ;;
    esac
    tt_tmux kill-server
done
echo "PASS"
