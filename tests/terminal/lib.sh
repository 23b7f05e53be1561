# shellcheck shell=bash
# Helpers for the terminal tests: the real talviron binary in a real terminal
# (a tmux pane of its own, on a private tmux server), driven by keys and
# checked by what the pane shows and by the bytes of the savegame.
#
# A test script sources this file and calls tt_init with the path of the
# binary (CTest passes it as the first argument):
#
#   . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   tt_init "$@"
#   make_save game.dsg 1
#   start_session -- "$TT_BIN" game.dsg
#   wait_until "the command prompt on row 48" row_is 48 "$PROMPT_ROW"
#   send q
#   wait_for_exit
#
# Every wait polls for a condition, with a timeout (TT_TIMEOUT seconds,
# 10 by default); when it runs out the test fails and shows the pane.
# Exit status: 0 pass, 1 fail, 77 skip (a known bug in the program, or,
# outside CI, a tool that is not installed; in CI, CI=true, a missing tool
# fails, as a skip there would hide a missing install step).
# TT_KEEP=1 keeps the scratch directory for a look afterwards; TT_V=-vv
# makes tmux write its logs there.

set -u
set -o pipefail
export LC_ALL=C.UTF-8   # bash's ${s:i:n} counts characters, not bytes

TT_TIMEOUT=${TT_TIMEOUT:-10}
TT_SESSION=tt
TT_BIN=""
# The binary as a command typed at a shell in the pane: a link in the
# scratch directory, so that the typed line is as long wherever the
# checkout is (a long path would wrap and move every row after it).
TT_TYPED=./talviron
TT_DIR=""
TT_SOCK=""
TT_STATUS=""
TT_ROWS=()               # the pane's rows, from the last snapshot
declare -A TT_FMT=()     # tmux formats, from the last snapshot

# What the screen shows, row by row (columns from 0).
TITLE="TALVIRON v1.2d-Quarnwell"
HYPHENS="-----------------------------------------"   # 41
PROMPT_ROW="           <C>hange values, <M>ax Values, Next <P>layer, <Q>uit:"
HELP_ROW="  Use <CursorUp>/<CursorDn> to move, Press <Space> to select, <ESC> to finish."
# The same row while an answer is typed.
ANSWER_HELP_ROW="  Type the answer, <Enter> to set it, <ESC> to leave the value as it is."
FAREWELL="Thanks for using TALVIRON!"

# Results.

fail() {
    echo "FAIL: $*" >&2
    show_pane >&2
    exit 1
}

# skip REASON : the test is skipped, saying why (a known bug in the program).
skip() {
    echo "SKIP: $*"
    exit 77
}

# need_tools COMMAND... : each COMMAND is installed. Outside CI a missing one
# skips the test, saying which; in CI (CI=true) it fails the test.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        [ "${CI:-}" != true ] || { echo "FAIL: $tool is not installed (in CI)" >&2; exit 1; }
        skip "$tool is not installed"
    done
}

# Set-up.

tt_init() {
    TT_BIN=${1:-}
    [ -n "$TT_BIN" ] || { echo "FAIL: usage: $0 PATH-OF-TALVIRON" >&2; exit 1; }
    case $TT_BIN in /*) ;; *) TT_BIN=$PWD/$TT_BIN ;; esac
    [ -x "$TT_BIN" ] || { echo "FAIL: $TT_BIN is not an executable" >&2; exit 1; }
    need_tools tmux
    TT_DIR=$(mktemp -d "${TMPDIR:-/tmp}/talviron-terminal.XXXXXX") ||
        { echo "FAIL: cannot make a scratch directory" >&2; exit 1; }
    TT_SOCK=$TT_DIR/tmux.sock
    # Read before the first session exists, so remain-on-exit holds from the
    # start: the pane stays after the program ends, with its exit status.
    cat >"$TT_DIR/tmux.conf" <<'EOF'
set -g default-terminal tmux-256color
set -g remain-on-exit on
set -g status off
set -g history-limit 2000
EOF
    trap tt_cleanup EXIT
    trap 'exit 130' INT TERM HUP
    cd "$TT_DIR" || exit 1
    ln -s "$TT_BIN" "${TT_TYPED#./}" || { echo "FAIL: cannot link $TT_TYPED" >&2; exit 1; }
}

tt_cleanup() {
    local server="" pane=${TT_FMT[pane_pid]:-} deadline
    if [ -n "$TT_SOCK" ] && [ -S "$TT_SOCK" ]; then
        server=$(tt_tmux display-message -p '#{pid}' 2>/dev/null)
        pane=$(tt_tmux display-message -p -t "$TT_SESSION" '#{pane_pid}' 2>/dev/null || echo "$pane")
        tt_tmux kill-server >/dev/null 2>&1   # the panes' processes get SIGHUP
    fi
    deadline=$(( ${EPOCHREALTIME/./} + 5000000 ))
    # The server and the pane's process end before the files go. (The
    # server is a daemon: until init reaps it, it stays a zombie, which
    # counts as ended.)
    while { { [ -n "$server" ] && alive "$server"; } || { [ -n "$pane" ] && alive "$pane"; }; } &&
          (( ${EPOCHREALTIME/./} < deadline )); do
        sleep 0.02
    done
    if [ -n "$pane" ] && alive "$pane"; then
        echo "warning: the pane's process $pane outlived SIGHUP: killed" >&2
        kill -KILL "$pane" 2>/dev/null
    fi
    if [ -n "$TT_DIR" ] && [ "${TT_KEEP:-0}" != 1 ]; then
        cd / || return
        until rm -rf "$TT_DIR" 2>/dev/null || (( ${EPOCHREALTIME/./} > deadline )); do
            sleep 0.02
        done
        [ ! -e "$TT_DIR" ] || echo "warning: $TT_DIR could not be removed" >&2
    elif [ -n "$TT_DIR" ]; then
        echo "kept $TT_DIR" >&2
    fi
}

# alive PID : the process exists and is not a zombie.
alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# tmux on this test's own server. The server (and so every pane) gets a
# clean environment: a UTF-8 locale, a scratch HOME, nothing else but PATH.
tt_tmux() {
    env -i PATH="$PATH" HOME="$TT_DIR" LANG=C.UTF-8 \
        tmux ${TT_V:-} -u -S "$TT_SOCK" -f "$TT_DIR/tmux.conf" "$@"
}

# start_session [-x COLUMNS] [-y ROWS] [-e NAME=VALUE]... -- COMMAND [ARG]...
# One detached session whose only pane runs COMMAND (not through a shell)
# in the scratch directory. The banner's pause is 0 unless -e sets it.
start_session() {
    local width=80 height=50
    local -a envs=(-e TALVIRON_BANNER_MS=0)
    while [ $# -gt 0 ]; do
        case $1 in
            -x) width=$2; shift 2 ;;
            -y) height=$2; shift 2 ;;
            -e) envs+=(-e "$2"); shift 2 ;;
            --) shift; break ;;
            *) fail "start_session: unknown option $1" ;;
        esac
    done
    tt_tmux new-session -d -s "$TT_SESSION" -x "$width" -y "$height" -c "$TT_DIR" \
        "${envs[@]}" -- "$@" || fail "tmux could not start a session"
    local remain
    remain=$(tt_tmux show-options -gwv remain-on-exit) || fail "tmux show-options failed"
    [ "$remain" = on ] || fail "remain-on-exit is '$remain', not on"
    snapshot
    [ "${TT_FMT[pane_width]}x${TT_FMT[pane_height]}" = "${width}x${height}" ] ||
        fail "the pane is ${TT_FMT[pane_width]}x${TT_FMT[pane_height]}, not ${width}x${height}"
}

# Keys.

# send KEY... : tmux key names (Enter, Down, Escape, C-c, M-c) or plain text.
send() { tt_tmux send-keys -t "$TT_SESSION" "$@" || fail "send-keys $* failed"; }
# type_text TEXT : the characters of TEXT, none read as a key name.
type_text() { tt_tmux send-keys -t "$TT_SESSION" -l -- "$1" || fail "send-keys -l failed"; }

# Screen.

TT_FORMATS=(pane_dead pane_dead_status alternate_on pane_width pane_height
            pane_pid pane_title keypad_cursor_flag pid)

# The rows of the pane and some tmux formats, from one tmux command so they
# belong together: into TT_ROWS and TT_FMT.
snapshot() {
    local formats="" name out
    for name in "${TT_FORMATS[@]}"; do formats+="#{$name}"$'\n'; done
    out=$(tt_tmux capture-pane -p -t "$TT_SESSION" \; \
                  display-message -p -t "$TT_SESSION" "@@formats@@"$'\n'"${formats%$'\n'}") ||
        { echo "FAIL: tmux capture-pane failed" >&2; exit 1; }
    local screen=${out%%@@formats@@*} rest=${out#*@@formats@@$'\n'}
    mapfile -t TT_ROWS <<<"${screen%$'\n'}"
    local -a values
    mapfile -t values <<<"$rest"
    local i
    TT_FMT=()
    for i in "${!TT_FORMATS[@]}"; do TT_FMT[${TT_FORMATS[$i]}]=${values[$i]:-}; done
}

# The whole pane from the start of its history (what scrolled off the top
# included), one line per row, trailing blanks and blank end rows removed.
capture_history() {
    tt_tmux capture-pane -p -S - -t "$TT_SESSION" | sed -e 's/[[:space:]]*$//' |
        sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

show_pane() {
    [ -n "$TT_SOCK" ] && [ -S "$TT_SOCK" ] || return 0
    tt_tmux has-session -t "$TT_SESSION" 2>/dev/null || return 0
    snapshot 2>/dev/null || return 0
    echo "---- the pane (${TT_FMT[pane_width]}x${TT_FMT[pane_height]}," \
         "alternate screen ${TT_FMT[alternate_on]}, dead ${TT_FMT[pane_dead]}" \
         "${TT_FMT[pane_dead_status]}) ----"
    local i
    for i in "${!TT_ROWS[@]}"; do printf '%2d|%s\n' "$i" "${TT_ROWS[$i]}"; done
    echo "---- end of the pane ----"
}

# Predicates on the last snapshot.
row() { local r=${TT_ROWS[$1]:-}; printf '%s' "${r%"${r##*[![:space:]]}"}"; }
row_is() { [ "$(row "$1")" = "$2" ]; }
row_has() { [[ $(row "$1") == *"$2"* ]]; }
# row_at ROW COLUMN TEXT : TEXT stands on ROW from COLUMN on.
row_at() { local r; r=$(row "$1"); [ "${r:$2:${#3}}" = "$3" ]; }
screen_has() { local r; for r in "${TT_ROWS[@]}"; do [[ $r == *"$1"* ]] && return 0; done; return 1; }
fmt_is() { [ "${TT_FMT[$1]}" = "$2" ]; }
not() { ! "$@"; }

# poll_until DESCRIPTION PREDICATE [ARG]... : snapshots until PREDICATE
# holds (status 0) or TT_TIMEOUT seconds have gone by (status 1).
poll_until() {
    shift
    local deadline=$(( ${EPOCHREALTIME/./} + TT_TIMEOUT * 1000000 ))
    for (( ; ; )); do
        snapshot
        "$@" && return 0
        (( ${EPOCHREALTIME/./} < deadline )) || return 1
        sleep 0.02
    done
}

# wait_until DESCRIPTION PREDICATE [ARG]... : the same, failing the test on
# a timeout.
wait_until() {
    poll_until "$@" || fail "no $1 after ${TT_TIMEOUT} s"
}

# expect DESCRIPTION PREDICATE [ARG]... : PREDICATE holds on the last snapshot.
expect() {
    local what=$1; shift
    "$@" || fail "expected $what"
}

# Waits for the pane's program to end; its exit status goes to TT_STATUS.
# tmux marks the pane dead when its output ends, and has the status (and
# writes its "Pane is dead" line, which also hides the cursor) only once it
# has reaped the process: all of it is waited for, so the pane is final.
pane_finished() {
    fmt_is pane_dead 1 && [ -n "${TT_FMT[pane_dead_status]}" ] &&
        row_has $((${#TT_ROWS[@]} - 1)) "Pane is dead"
}
wait_for_exit() {
    local deadline=$(( ${EPOCHREALTIME/./} + TT_TIMEOUT * 1000000 )) nudge=0 now
    for (( ; ; )); do
        snapshot
        pane_finished && break
        now=${EPOCHREALTIME/./}
        (( now < deadline )) ||
            fail "no end of the program (pane dead, with an exit status) after ${TT_TIMEOUT} s"
        # tmux 3.3 now and then misses the SIGCHLD of a pane's process, which
        # then stays a zombie with the pane dead but no status. Another
        # SIGCHLD to our own tmux server makes it reap the process.
        if fmt_is pane_dead 1 && [ -z "${TT_FMT[pane_dead_status]}" ]; then
            if (( nudge == 0 )); then
                nudge=$(( now + 200000 ))
            elif (( now > nudge )); then
                kill -CHLD "${TT_FMT[pid]}" 2>/dev/null
                nudge=$(( now + 200000 ))
            fi
        fi
        sleep 0.02
    done
    TT_STATUS=${TT_FMT[pane_dead_status]}
}

# Savegames.

# put_bytes FILE OFFSET HEX... : bytes written over FILE at OFFSET.
put_bytes() {
    local file=$1 offset=$2 format="" h; shift 2
    for h in "$@"; do format+="\\x$h"; done
    # shellcheck disable=SC2059
    printf "$format" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none ||
        fail "cannot write $file"
}

# put_text FILE OFFSET TEXT : TEXT and a zero byte.
put_text() {
    printf '%s\0' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none ||
        fail "cannot write $1"
}

# put24 FILE OFFSET VALUE : three bytes, little-endian.
put24() {
    put_bytes "$1" "$2" "$(printf %02x $(($3 & 255)))" "$(printf %02x $(($3 >> 8 & 255)))" \
        "$(printf %02x $(($3 >> 16 & 255)))"
}

# bytes_of FILE OFFSET COUNT : the bytes in hex, e.g. "96 00 00".
bytes_of() {
    od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}

STRIDE=276   # bytes from one player's record to the next

# make_save FILE PLAYERS : a 1200-byte savegame in the classic layout (its
# version text is not one of DOOM 1.9's), PLAYERS players present. Player p
# (0-based) has health 100+p, armour 50, a pistol and 50 bullets (max 200).
make_save() {
    local file=$1 players=$2 p base
    head -c 1200 /dev/zero >"$file" || fail "cannot make $file"
    put_text "$file" 0 "TERMINAL TEST"
    put_text "$file" 24 "version 105"
    put_bytes "$file" 40 02 01 03            # skill 2, episode 1, map 3
    for (( p = 0; p < players; p++ )); do
        put_bytes "$file" $((43 + p)) 01
        base=$((p * STRIDE))
        put24 "$file" $((base + 82)) $((100 + p))
        put24 "$file" $((base + 86)) 50
        put_bytes "$file" $((base + 174)) 01
        put24 "$file" $((base + 202)) 50
        put24 "$file" $((base + 218)) 200
    done
}
