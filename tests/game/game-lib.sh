# shellcheck shell=bash
# Helpers that drive the real Chocolate Doom engine under a private Xvfb to
# produce savegames and to check that the engine accepts a (possibly edited)
# savegame.  Source this file, call game_env_init once, and make sure
# game_env_cleanup runs on exit (trap), e.g.:
#
#   . tests/game/game-lib.sh
#   game_env_init
#   trap game_env_cleanup EXIT
#   game_new_save "$GAME_IWAD1" out.dsg "TALVIRON E1M1" -warp 1 1
#   game_resave   "$GAME_IWAD1" out.dsg again.dsg "TALVIRON RESAVE"
#
# Every wait is bounded and every process started here is killed by its PID.
# Needs: chocolate-doom, freedoom, xvfb, xdotool, setarch (util-linux).

GAME_BIN=${GAME_BIN:-/usr/games/chocolate-doom}
GAME_IWAD1=${GAME_IWAD1:-/usr/share/games/doom/freedoom1.wad}
GAME_IWAD2=${GAME_IWAD2:-/usr/share/games/doom/freedoom2.wad}
# Seconds to wait for: Xvfb, the game window, a savegame file to appear.
GAME_T_XVFB=${GAME_T_XVFB:-10}
GAME_T_WINDOW=${GAME_T_WINDOW:-20}
GAME_T_SAVE=${GAME_T_SAVE:-15}
# Pause between the window appearing and the first key, and between keys.
GAME_KEY_SETTLE=${GAME_KEY_SETTLE:-0.5}
GAME_KEY_GAP=${GAME_KEY_GAP:-0.3}
GAME_VERBOSE=${GAME_VERBOSE:-0}

GAME_WORK=""      # private scratch dir (HOME, logs, savedirs)
GAME_DISPLAY=""   # ":N" of our Xvfb
GAME_XVFB_PID=""
GAME_PID=""       # currently running engine, if any
GAME_WIN=""
GAME_LOG=""

game_log() { [ "$GAME_VERBOSE" = 1 ] && echo "game: $*" >&2; return 0; }
game_err() { echo "game: $*" >&2; }

# Wall clock in tenths of a second, for bounded polling loops.
_game_now() { local t; t=$(date +%s%N); echo $((t / 100000000)); }

_game_alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

# Stop a PID we started: polite TERM first, KILL if it lingers.
_game_kill() {
    local pid=$1 i
    _game_alive "$pid" || { wait "$pid" 2>/dev/null || true; return 0; }
    kill -TERM "$pid" 2>/dev/null || true
    for i in $(seq 1 20); do
        _game_alive "$pid" || break
        sleep 0.1
    done
    _game_alive "$pid" && kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

_game_check_tools() {
    local t
    for t in "$GAME_BIN" Xvfb xdotool setarch; do
        command -v "$t" >/dev/null 2>&1 || { game_err "missing tool: $t"; return 1; }
    done
    [ -r "$GAME_IWAD1" ] || { game_err "missing IWAD $GAME_IWAD1"; return 1; }
    [ -r "$GAME_IWAD2" ] || { game_err "missing IWAD $GAME_IWAD2"; return 1; }
}

# Private HOME so the user's config is neither read nor overwritten; the
# config turns off everything that would add delays or need a real screen.
_game_make_home() {
    local home=$1 cfgdir
    cfgdir=$home/.local/share/chocolate-doom
    mkdir -p "$cfgdir"
    cat >"$cfgdir/chocolate-doom.cfg" <<'EOF'
show_endoom 0
startup_delay 0
fullscreen 0
window_width 320
window_height 240
window_position ""
grabmouse 0
EOF
    cat >"$cfgdir/default.cfg" <<'EOF'
snd_sfxdevice 0
snd_musicdevice 0
use_mouse 0
use_joystick 0
EOF
}

# Start Xvfb on a free display and prepare the scratch area.
game_env_init() {
    _game_check_tools || return 1
    GAME_WORK=$(mktemp -d "${TMPDIR:-/tmp}/talviron-game.XXXXXX")
    _game_make_home "$GAME_WORK/home"
    local dfile=$GAME_WORK/display fd deadline
    : >"$dfile"
    exec {fd}>"$dfile"
    # -displayfd makes Xvfb pick a free display and report its number.
    Xvfb -displayfd "$fd" -screen 0 640x480x24 -nolisten tcp -noreset \
        >"$GAME_WORK/xvfb.log" 2>&1 &
    GAME_XVFB_PID=$!
    # Xvfb writes through its copy of the fd; ours must be closed too.
    exec {fd}>&-
    deadline=$(( $(_game_now) + GAME_T_XVFB * 10 ))
    until grep -q '^[0-9][0-9]*$' "$dfile" 2>/dev/null; do
        if ! _game_alive "$GAME_XVFB_PID" || [ "$(_game_now)" -ge "$deadline" ]; then
            game_err "Xvfb did not start"; cat "$GAME_WORK/xvfb.log" >&2
            return 1
        fi
        sleep 0.1
    done
    GAME_DISPLAY=":$(head -n1 "$dfile")"
    game_log "Xvfb pid $GAME_XVFB_PID on $GAME_DISPLAY, work $GAME_WORK"
}

# Kill everything we started and remove the scratch area.  Safe to call twice.
game_env_cleanup() {
    [ -n "$GAME_PID" ] && _game_kill "$GAME_PID"
    GAME_PID=""
    [ -n "$GAME_XVFB_PID" ] && _game_kill "$GAME_XVFB_PID"
    GAME_XVFB_PID=""
    if [ -n "$GAME_WORK" ] && [ "${GAME_KEEP_WORK:-0}" != 1 ]; then
        rm -rf "$GAME_WORK"
    fi
    GAME_WORK=""
    return 0
}

# Start the engine: game_launch IWAD SAVEDIR LOGFILE [ENGINE ARGS...]
# setarch -R turns off address randomisation: pointer fields that the engine
# writes into savegames (e.g. player mobj) then come out the same every run.
game_launch() {
    local iwad=$1 savedir=$2 log=$3
    shift 3
    mkdir -p "$savedir"
    GAME_LOG=$log
    HOME=$GAME_WORK/home XDG_DATA_HOME=$GAME_WORK/home/.local/share \
        DISPLAY=$GAME_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        setarch "$(uname -m)" -R "$GAME_BIN" -iwad "$iwad" \
        -nosound -nomusic -nomouse -nograbmouse -window -nogui \
        -savedir "$savedir" "$@" </dev/null >"$log" 2>&1 &
    GAME_PID=$!
    GAME_WIN=""
    game_log "engine pid $GAME_PID: $*"
}

# Wait until the engine has mapped its window; fails if it exits first.
game_wait_window() {
    local deadline
    deadline=$(( $(_game_now) + GAME_T_WINDOW * 10 ))
    while :; do
        _game_alive "$GAME_PID" || return 1
        GAME_WIN=$(DISPLAY=$GAME_DISPLAY xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -n1 || true)
        [ -n "$GAME_WIN" ] && return 0
        [ "$(_game_now)" -ge "$deadline" ] && { game_err "no game window after ${GAME_T_WINDOW}s"; return 1; }
        sleep 0.1
    done
}

# Keys go straight to the game window (no window manager, so no focus).
_game_key() {
    _game_alive "$GAME_PID" || return 1
    DISPLAY=$GAME_DISPLAY xdotool key --window "$GAME_WIN" "$@"
    sleep "$GAME_KEY_GAP"
}

_game_type() {
    _game_alive "$GAME_PID" || return 1
    DISPLAY=$GAME_DISPLAY xdotool type --window "$GAME_WIN" --delay 30 "$1"
    sleep "$GAME_KEY_GAP"
}

# Save into SLOT (0-5) through the save menu with DESCRIPTION.
game_save_slot() {
    local slot=$1 desc=$2 i
    _game_key F2 || return 1
    for ((i = 0; i < slot; i++)); do _game_key Down || return 1; done
    _game_key Return || return 1
    _game_type "$desc" || return 1
    _game_key Return || return 1
}

# Wait for FILE to appear.  The engine writes a temporary file and renames it,
# so once the name exists its content is complete.
game_wait_file() {
    local file=$1 deadline
    deadline=$(( $(_game_now) + GAME_T_SAVE * 10 ))
    until [ -s "$file" ]; do
        _game_alive "$GAME_PID" || return 2
        [ "$(_game_now)" -ge "$deadline" ] && return 3
        sleep 0.1
    done
}

# Stop the running engine; prints nothing, returns its exit status if it had
# already exited on its own.
game_stop() {
    local rc=0
    if [ -n "$GAME_PID" ]; then
        if _game_alive "$GAME_PID"; then
            _game_kill "$GAME_PID"
        else
            wait "$GAME_PID" 2>/dev/null || rc=$?
        fi
    fi
    GAME_PID=""
    return $rc
}

# game_new_save IWAD OUTFILE DESCRIPTION [ENGINE ARGS, e.g. -warp 1 1]
# Starts a new game (skill 3 unless GAME_SKILL says otherwise), saves it to
# slot 0 and copies it to OUTFILE.
game_new_save() {
    local iwad=$1 out=$2 desc=$3 dir rc=0
    shift 3
    dir=$(mktemp -d "$GAME_WORK/new.XXXXXX")
    game_launch "$iwad" "$dir/save" "$dir/engine.log" -skill "${GAME_SKILL:-3}" "$@"
    if ! game_wait_window; then
        game_stop || true
        game_err "engine did not come up:"; tail -n 20 "$dir/engine.log" >&2
        return 1
    fi
    sleep "$GAME_KEY_SETTLE"
    game_save_slot 0 "$desc" && game_wait_file "$dir/save/doomsav0.dsg" || rc=$?
    game_stop || true
    if [ $rc -ne 0 ]; then
        game_err "no savegame produced (rc $rc):"; tail -n 20 "$dir/engine.log" >&2
        return 1
    fi
    cp "$dir/save/doomsav0.dsg" "$out"
}

# game_resave IWAD INFILE OUTFILE DESCRIPTION
# Loads INFILE in the engine (as slot 0, via -loadgame 0) and saves the
# loaded game to slot 1, copied to OUTFILE.  Return status:
#   0  loaded and re-saved
#   2  engine exited: rejected the file (e.g. "Bad savegame"); log on stderr
#   3  engine kept running but could not save: it ignored the file (e.g.
#      wrong version text, then it shows the title screen instead)
#   1  anything else (tools, timeouts starting up)
# GAME_RESAVE_LOG is left pointing to a copy of the engine output.
GAME_RESAVE_LOG=""
game_resave() {
    local iwad=$1 in=$2 out=$3 desc=$4 dir rc=0 erc=0
    dir=$(mktemp -d "$GAME_WORK/resave.XXXXXX")
    mkdir -p "$dir/save"
    cp "$in" "$dir/save/doomsav0.dsg"
    GAME_RESAVE_LOG=$dir/engine.log
    game_launch "$iwad" "$dir/save" "$dir/engine.log" -loadgame 0
    if ! game_wait_window; then
        if ! _game_alive "$GAME_PID"; then
            game_stop || erc=$?
            game_err "engine exited with status $erc while loading:"
            tail -n 5 "$dir/engine.log" >&2
            return 2
        fi
        game_stop || true
        return 1
    fi
    sleep "$GAME_KEY_SETTLE"
    if ! _game_alive "$GAME_PID"; then
        game_stop || erc=$?
        game_err "engine exited with status $erc after loading:"
        tail -n 5 "$dir/engine.log" >&2
        return 2
    fi
    game_save_slot 1 "$desc" && game_wait_file "$dir/save/doomsav1.dsg" || rc=$?
    if [ $rc -ne 0 ] && ! _game_alive "$GAME_PID"; then rc=2; fi
    game_stop || erc=$?
    case $rc in
        0) cp "$dir/save/doomsav1.dsg" "$out" ;;
        2) game_err "engine exited with status $erc:"; tail -n 5 "$dir/engine.log" >&2 ;;
        *) rc=3; game_err "engine did not save the loaded game (file ignored?)" ;;
    esac
    return $rc
}
