# shellcheck shell=bash
# Helpers that drive the real Chocolate Doom engine under a private Xvfb to
# produce savegames and to check that the engine accepts a (possibly edited)
# savegame.  Source this file, call game_env_init once, and make sure
# game_env_cleanup runs on exit, e.g.:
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
# Which engine the functions drive: chocolate (the default), crispy, woof or
# dsda.  Change it with game_use; GAME_BIN above stays Chocolate's binary.
GAME_CHOCOLATE_BIN=$GAME_BIN
GAME_CRISPY_BIN=${GAME_CRISPY_BIN:-/usr/games/crispy-doom}
GAME_WOOF_BIN=${GAME_WOOF_BIN:-/usr/games/woof}
GAME_DSDA_BIN=${GAME_DSDA_BIN:-/usr/games/dsda-doom}
# Cheats typed (words, e.g. "iddqd idkfa idbeholdr") in a fresh game right
# before game_new_save saves it; empty: none.
GAME_CHEATS=${GAME_CHEATS:-}
GAME_IWAD1=${GAME_IWAD1:-/usr/share/games/doom/freedoom1.wad}
GAME_IWAD2=${GAME_IWAD2:-/usr/share/games/doom/freedoom2.wad}
# Seconds to wait for: Xvfb, the game window, a savegame file to appear.
GAME_T_XVFB=${GAME_T_XVFB:-10}
GAME_T_WINDOW=${GAME_T_WINDOW:-20}
GAME_T_SAVE=${GAME_T_SAVE:-15}
# Delay between the window appearing and the first key.  The level start is
# followed by the ~1 s screen melt, during which the engine runs no game tics
# and reads no input; keys sent then are handled right after it, always at
# the same level time, which makes the savegames reproducible.  Much less
# races the engine's first tic, much more lets the level clock run.
GAME_KEY_SETTLE=${GAME_KEY_SETTLE:-0.5}
GAME_KEY_GAP=${GAME_KEY_GAP:-0.3}
GAME_VERBOSE=${GAME_VERBOSE:-0}

GAME_WORK=""      # private scratch dir (HOME, logs, savedirs)
GAME_DISPLAY=""   # ":N" of our Xvfb
GAME_XVFB_PID=""
GAME_PID=""       # running engine, if any
GAME_WRAP_PID=""  # subshell that records the engine's exit status
GAME_RUN=""       # per-run dir: engine.out, engine.err, engine.rc
GAME_WIN=""
GAME_PEER_PID=""      # second engine of a netgame (the server)
GAME_PEER_WRAP_PID=""

# Per-engine facts, set by game_use: the binary, the window title to wait
# for (an xdotool --name pattern), the savegame file name (printf pattern,
# %d = slot), the option naming the save folder, and whether -loadgame exists.
GAME_ENGINE=chocolate
GAME_E_BIN=$GAME_BIN
GAME_E_TITLE=' - Chocolate Doom'
GAME_E_SAVEFMT='doomsav%d.dsg'
GAME_E_SAVEOPT=-savedir
GAME_E_LOADGAME=1

# The current releases, built from ../shared/engines by its
# build-engines.sh: DIR/engines.txt lists "NAME-VERSION PATH-TO-BINARY".
GAME_ENGINES_DIR=${TALVIRON_ENGINES:-/var/cache/talviron-engines}

# game_engine_bin ID: the binary of a built release (e.g. woof-15.3.0), or
# nothing (status 1) when it is not built.
game_engine_bin() {
    local id=$1 name path
    [ -r "$GAME_ENGINES_DIR/engines.txt" ] || return 1
    while read -r name path; do
        if [ "$name" = "$id" ] && [ -x "$path" ]; then echo "$path"; return 0; fi
    done <"$GAME_ENGINES_DIR/engines.txt"
    return 1
}

# game_require_engines ID...: each a release built by build-engines.sh;
# game_missing (a failure in CI) with those that are not there.
game_require_engines() {
    local id missing=()
    for id in "$@"; do game_engine_bin "$id" >/dev/null || missing+=("$id"); done
    [ ${#missing[@]} -eq 0 ] || game_missing "${missing[*]} (run ../shared/engines/build-engines.sh)"
}

# game_use ENGINE [RELEASE]: chocolate | crispy | woof | nugget | dsda, as
# Debian packages it or, with RELEASE (e.g. "game_use woof 15.3.0"), the
# release build-engines.sh built.  "game_use chocolate" (the default) is
# exactly the behaviour from before the other engines.  GAME_RELEASE holds
# RELEASE ("" for Debian's).  "ENGINE:RELEASE" as one word is the same.
game_use() {
    case $1 in *:*) set -- "${1%%:*}" "${1#*:}" ;; esac
    case $1 in
        chocolate) GAME_E_BIN=$GAME_CHOCOLATE_BIN GAME_E_TITLE=' - Chocolate Doom'
                   GAME_E_SAVEFMT='doomsav%d.dsg' GAME_E_SAVEOPT=-savedir GAME_E_LOADGAME=1 ;;
        # -savedir DIR: the files go straight into DIR (no <iwad>/ level).
        crispy)    GAME_E_BIN=$GAME_CRISPY_BIN GAME_E_TITLE=' - Crispy Doom'
                   GAME_E_SAVEFMT='doomsav%d.dsg' GAME_E_SAVEOPT=-savedir GAME_E_LOADGAME=1 ;;
        # Woof's window title is "Woof <version>" on the title screen and
        # in the game; from 15.x "<game> - Woof <version>" in the game.
        woof)      GAME_E_BIN=$GAME_WOOF_BIN GAME_E_TITLE='Woof [0-9]'
                   GAME_E_SAVEFMT='woofsav%d.dsg' GAME_E_SAVEOPT=-save GAME_E_LOADGAME=1 ;;
        # Nugget Doom is a Woof! fork: the same options, its own file names.
        nugget)    GAME_E_BIN=/usr/games/nugget-doom GAME_E_TITLE='Nugget Doom [0-9]'
                   GAME_E_SAVEFMT='nuggsav%d.dsg' GAME_E_SAVEOPT=-save GAME_E_LOADGAME=1 ;;
        # DSDA-Doom 0.25.6 has no -loadgame: game_resave loads from the menu.
        # -save DIR counts only with dsda_organized_saves 0 (the private
        # config sets it); with the default 1 the files go to
        # $DOOMDATADIR/dsda_doom_data/<iwad>/ (DOOMDATADIR unset:
        # ~/.dsda-doom/dsda_doom_data/<iwad>/).
        dsda)      GAME_E_BIN=$GAME_DSDA_BIN GAME_E_TITLE='^dsda-doom '
                   GAME_E_SAVEFMT='dsda-doom-savegame%d.dsg' GAME_E_SAVEOPT=-save GAME_E_LOADGAME=0 ;;
        *) game_err "unknown engine $1"; return 1 ;;
    esac
    GAME_ENGINE=$1
    GAME_RELEASE=${2:-}
    # DSDA-Doom 0.29's menus open on their second page (the first holds the
    # quick saves) of 7 slots (m_menu.c: current_save_page 1): the first
    # slot offered is file number 7.
    GAME_E_SLOT0=0
    case $1-$GAME_RELEASE in dsda-0.29.*) GAME_E_SLOT0=7 ;; esac
    if [ -n "$GAME_RELEASE" ]; then
        local id=$1-$GAME_RELEASE
        case $1 in chocolate|crispy|nugget|dsda) id=$1-doom-$GAME_RELEASE ;; esac
        GAME_E_BIN=$(game_engine_bin "$id") || { game_err "$id is not built"; return 1; }
    fi
}
GAME_RELEASE=""
GAME_E_SLOT0=0

# game_save_name SLOT: the current engine's file name for SLOT.
# shellcheck disable=SC2059
game_save_name() { printf "$GAME_E_SAVEFMT" $(($1 + GAME_E_SLOT0)); }

# The engine's options that keep it quiet and windowed.  Chocolate and
# Crispy ignore options they do not know; DSDA-Doom exits on them.
_game_engine_opts() {
    case $GAME_ENGINE in
        chocolate|crispy) echo "-nosound -nomusic -nomouse -nograbmouse -window -nogui" ;;
        woof|nugget) echo "-nosound -nomusic -nograbmouse -window -nogui" ;;
        dsda) echo "-nosound -nomusic -nomouse -window" ;;
    esac
}

# game_require NEEDED...: each a command (a name or a path) or, ending in
# .wad, a file to read; game_missing with those that are not there.
game_require() {
    local need missing=()
    for need in "$@"; do
        case $need in
            *.wad) [ -r "$need" ] || missing+=("$need") ;;
            *) command -v "$need" >/dev/null 2>&1 || missing+=("$need") ;;
        esac
    done
    [ ${#missing[@]} -eq 0 ] || game_missing "${missing[*]}"
}

# game_missing WHAT...: what a test needs is not installed.  In CI
# (CI=true) that is a failure, exit 1; elsewhere the test is skipped, 77.
game_missing() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: missing $* (CI=true: the game tests must run here)"
        exit 1
    fi
    echo "SKIP: missing $*"
    exit 77
}

game_log() { [ "$GAME_VERBOSE" = 1 ] && echo "game: $*" >&2; return 0; }
game_err() { echo "game: $*" >&2; }

# Wall clock in tenths of a second, for bounded polling loops.
_game_now() { local t; t=$(date +%s%N); echo $((t / 100000000)); }

_game_alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

# Stop a PID we started: polite TERM first, KILL if it lingers.
_game_kill() {
    local pid=$1 i
    # DSDA-Doom takes TERM for a crash and hangs in its report: KILL it.
    if [ "$GAME_ENGINE" = dsda ] && [ "$pid" = "$GAME_PID" ] && _game_alive "$pid"; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    if _game_alive "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        for i in $(seq 1 20); do
            _game_alive "$pid" || break
            sleep 0.1
        done
        if _game_alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
    fi
    wait "$pid" 2>/dev/null || true
}

_game_check_tools() {
    local t
    for t in "$GAME_E_BIN" Xvfb xdotool setarch; do
        command -v "$t" >/dev/null 2>&1 || { game_err "missing tool: $t"; return 1; }
    done
    [ -r "$GAME_IWAD1" ] || { game_err "missing IWAD $GAME_IWAD1"; return 1; }
    [ -r "$GAME_IWAD2" ] || { game_err "missing IWAD $GAME_IWAD2"; return 1; }
}

# Private HOME so the user's config is neither read nor overwritten; the
# config turns off everything that would add delays or need a real screen.
_game_make_home() {
    local cfgdir=$1/.local/share/chocolate-doom
    mkdir -p "$cfgdir"
    cat >"$cfgdir/chocolate-doom.cfg" <<'EOF'
show_endoom 0
startup_delay 0
fullscreen 0
window_width 320
window_height 240
grabmouse 0
EOF
    cat >"$cfgdir/default.cfg" <<'EOF'
snd_sfxdevice 0
snd_musicdevice 0
use_mouse 0
use_joystick 0
EOF
    # Crispy Doom: the same keys, in its own folder.
    local crispy=$1/.local/share/crispy-doom
    mkdir -p "$crispy"
    cp "$cfgdir/chocolate-doom.cfg" "$crispy/crispy-doom.cfg"
    cp "$cfgdir/default.cfg" "$crispy/default.cfg"
    # Woof: its preferences folder is $XDG_DATA_HOME/woof; no melt, no
    # ENDOOM.
    mkdir -p "$1/.local/share/woof"
    cat >"$1/.local/share/woof/woof.cfg" <<'EOF'
show_endoom 0
screen_melt 0
use_vsync 0
window_width 320
window_height 240
EOF
    # DSDA-Doom: ~/.dsda-doom; no wipe, no ENDOOM, windowed, saves into the
    # -save folder (not the organised one).
    mkdir -p "$1/.dsda-doom"
    cat >"$1/.dsda-doom/dsda-doom.cfg" <<'EOF'
use_fullscreen 0
desired_fullscreen 0
render_wipescreen 0
render_vsync 0
ansi_endoom 0
dsda_skip_quit_prompt 1
dsda_organized_saves 0
use_mouse 0
EOF
}

# Start Xvfb on a free display and prepare the scratch area.
game_env_init() {
    _game_check_tools || return 1
    GAME_WORK=$(mktemp -d "${TMPDIR:-/tmp}/talviron-game.XXXXXX")
    _game_make_home "$GAME_WORK/home"
    local dfile=$GAME_WORK/display fd deadline
    exec {fd}>"$dfile"
    # -displayfd makes Xvfb pick a free display and write its number to fd.
    Xvfb -displayfd "$fd" -screen 0 640x480x24 -nolisten tcp -noreset \
        >"$GAME_WORK/xvfb.log" 2>&1 &
    GAME_XVFB_PID=$!
    exec {fd}>&-
    deadline=$(( $(_game_now) + GAME_T_XVFB * 10 ))
    until grep -q '^[0-9][0-9]*$' "$dfile" 2>/dev/null; do
        if ! _game_alive "$GAME_XVFB_PID" || [ "$(_game_now)" -ge "$deadline" ]; then
            game_err "Xvfb did not start:"; cat "$GAME_WORK/xvfb.log" >&2
            return 1
        fi
        sleep 0.1
    done
    GAME_DISPLAY=":$(head -n1 "$dfile")"
    game_log "Xvfb pid $GAME_XVFB_PID on $GAME_DISPLAY, work $GAME_WORK"
}

# Kill everything we started and remove the scratch area.  Safe to call twice.
# GAME_KEEP_WORK=1 keeps the scratch area (logs) for debugging.
game_env_cleanup() {
    game_stop >/dev/null 2>&1 || true
    _game_stop_peer
    if [ -n "$GAME_XVFB_PID" ]; then _game_kill "$GAME_XVFB_PID"; fi
    GAME_XVFB_PID=""
    if [ -n "$GAME_WORK" ] && [ "${GAME_KEEP_WORK:-0}" != 1 ]; then
        rm -rf "$GAME_WORK"
    fi
    GAME_WORK=""
    return 0
}

# game_launch IWAD SAVEDIR [ENGINE ARGS...]: start the engine in a new run dir.
# setarch -R turns off address randomisation: the pointer fields the engine
# writes into savegames then come out the same on every run.  The wrapper
# subshell keeps the exit status (and any "Segmentation fault" notice) in the
# run dir; the engine itself gets its own PID through exec.
game_launch() {
    local iwad=$1 savedir=$2 run deadline
    shift 2
    mkdir -p "$savedir"
    run=$(mktemp -d "$GAME_WORK/run.XXXXXX")
    GAME_RUN=$run
    GAME_WIN=""
    (
        rc=0
        HOME=$GAME_WORK/home XDG_DATA_HOME=$GAME_WORK/home/.local/share \
            DISPLAY=$GAME_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
            sh -c 'echo "$$" >"$0.tmp" && mv "$0.tmp" "$0" && exec "$@"' "$run/engine.pid" \
            setarch "$(uname -m)" -R "$GAME_E_BIN" -iwad "$iwad" \
            $(_game_engine_opts) \
            "$GAME_E_SAVEOPT" "$savedir" "$@" </dev/null >"$run/engine.out" 2>"$run/engine.err" || rc=$?
        echo "$rc" >"$run/engine.rc"
    ) 2>>"$run/engine.err" &
    GAME_WRAP_PID=$!
    deadline=$(( $(_game_now) + 50 ))
    until [ -s "$run/engine.pid" ]; do
        if [ "$(_game_now)" -ge "$deadline" ]; then game_err "engine did not start"; return 1; fi
        sleep 0.05
    done
    GAME_PID=$(cat "$run/engine.pid")
    game_log "engine pid $GAME_PID: $*"
}

# Wait until the engine has mapped its game window ("<game> - Chocolate Doom
# <version>"; a netgame first shows a "Chocolate Doom <version>" waiting
# window); fails if the engine exits first.
game_wait_window() {
    local deadline
    deadline=$(( $(_game_now) + GAME_T_WINDOW * 10 ))
    while :; do
        _game_alive "$GAME_PID" || return 1
        GAME_WIN=$(DISPLAY=$GAME_DISPLAY xdotool search --all --onlyvisible --pid "$GAME_PID" --name "$GAME_E_TITLE" 2>/dev/null | head -n1 || true)
        [ -n "$GAME_WIN" ] && return 0
        if [ "$(_game_now)" -ge "$deadline" ]; then
            game_err "no game window after ${GAME_T_WINDOW}s"; return 1
        fi
        sleep 0.1
    done
}

# The engine's current game window.  SDL replaces the first window it maps
# with a new one when it sets up the renderer; on a busy machine
# game_wait_window can see the first one, gone by the first key ("BadWindow").
# So the window is looked up again before every key; the newest one wins.
_game_window() {
    local w
    w=$(DISPLAY=$GAME_DISPLAY xdotool search --all --onlyvisible --pid "$GAME_PID" --name "$GAME_E_TITLE" 2>/dev/null | tail -n1 || true)
    [ -n "$w" ] && GAME_WIN=$w
    [ -n "$GAME_WIN" ]
}

# Keys are sent to the game window itself: there is no window manager, so
# nothing would give it the focus.
_game_key() {
    _game_alive "$GAME_PID" && _game_window || return 1
    DISPLAY=$GAME_DISPLAY xdotool key --window "$GAME_WIN" "$@"
    sleep "$GAME_KEY_GAP"
}

_game_type() {
    _game_alive "$GAME_PID" && _game_window || return 1
    DISPLAY=$GAME_DISPLAY xdotool type --window "$GAME_WIN" --delay 30 "$1"
    sleep "$GAME_KEY_GAP"
}

# game_save_slot SLOT DESCRIPTION: save through the menu into SLOT (0-5),
# which must be empty (the engine appends typed text to an existing one).
game_save_slot() {
    local slot=$1 desc=$2 i
    _game_key F2 || return 1
    for ((i = 0; i < slot; i++)); do _game_key Down || return 1; done
    _game_key Return || return 1
    _game_type "$desc" || return 1
    _game_key Return || return 1
}

# game_wait_file FILE: 0 once it exists, 2 if the engine exits, 3 on timeout.
# The engine writes a temporary file and renames it, so once the name exists
# its content is complete.
game_wait_file() {
    local file=$1 deadline
    deadline=$(( $(_game_now) + GAME_T_SAVE * 10 ))
    until [ -s "$file" ]; do
        _game_alive "$GAME_PID" || return 2
        [ "$(_game_now)" -ge "$deadline" ] && return 3
        sleep 0.1
    done
    [ "$GAME_ENGINE" = chocolate ] && return 0
    # The other engines may write the file in place: wait for its size to
    # stay the same over two polls.
    local a b
    a=$(stat -c %s "$file")
    while :; do
        sleep 0.2
        b=$(stat -c %s "$file")
        [ "$a" = "$b" ] && return 0
        a=$b
        [ "$(_game_now)" -ge "$deadline" ] && return 3
    done
}

# game_type_cheats "WORD...": type each cheat in the game, a pause after each.
game_type_cheats() {
    local c
    for c in $1; do _game_type "$c" || return 1; done
}

# game_stop: stop the engine if it still runs.  Returns the engine's own exit
# status if it had exited by itself, 0 if it had to be stopped.
game_stop() {
    local rc=0 exited=1 i
    if [ -n "$GAME_PID" ]; then
        if _game_alive "$GAME_PID"; then exited=0; fi
        _game_kill "$GAME_PID"
    fi
    if [ -n "$GAME_WRAP_PID" ]; then
        # It ends right after the engine; give it time to record the status.
        for i in $(seq 1 30); do
            _game_alive "$GAME_WRAP_PID" || break
            sleep 0.1
        done
        _game_kill "$GAME_WRAP_PID"
    fi
    if [ -n "$GAME_PID" ] && [ $exited = 1 ] && [ -s "$GAME_RUN/engine.rc" ]; then
        rc=$(cat "$GAME_RUN/engine.rc")
    fi
    GAME_PID=""
    GAME_WRAP_PID=""
    return "$rc"
}

# What the engine said on stderr (its errors), minus known harmless noise
# and the wrapper shell's own long "Segmentation fault" notice.
game_errors() {
    local rc=""
    [ -n "$GAME_RUN" ] || return 0
    grep -v -E -e '^DEHACKED:' -e '^$' -e ': line [0-9]+: +[0-9]+ ' "$GAME_RUN/engine.err" || true
    [ -s "$GAME_RUN/engine.rc" ] && rc=$(cat "$GAME_RUN/engine.rc")
    if [ -n "$rc" ] && [ "$rc" -gt 128 ] && [ "$rc" -le 192 ]; then
        echo "(engine died of signal $((rc - 128)): $(kill -l $((rc - 128)) 2>/dev/null || true))"
    fi
}

# game_new_save IWAD OUTFILE DESCRIPTION [ENGINE ARGS, e.g. -warp 1 1]
# Starts a new game (skill 3, or GAME_SKILL), types GAME_CHEATS if set,
# runs the function GAME_BEFORE_SAVE names if set, saves the game to slot
# 0 and copies the file to OUTFILE.
game_new_save() {
    local iwad=$1 out=$2 desc=$3 save rc=0 name
    shift 3
    name=$(game_save_name 0)
    save=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    game_launch "$iwad" "$save" -skill "${GAME_SKILL:-3}" "$@" || return 1
    if ! game_wait_window; then
        game_stop || true
        game_err "engine did not come up:"; game_errors >&2
        return 1
    fi
    sleep "$GAME_KEY_SETTLE"
    if [ -n "$GAME_CHEATS" ]; then game_type_cheats "$GAME_CHEATS" || rc=1; fi
    if [ $rc = 0 ] && [ -n "${GAME_BEFORE_SAVE:-}" ]; then "$GAME_BEFORE_SAVE" || rc=1; fi
    [ $rc -ne 0 ] || { game_save_slot 0 "$desc" && game_wait_file "$save/$name"; } || rc=$?
    game_stop || true
    if [ $rc -ne 0 ]; then
        game_err "no savegame produced by $GAME_ENGINE (rc $rc):"; game_errors >&2
        return 1
    fi
    cp "$save/$name" "$out"
}

# Seconds between choosing the slot in DSDA-Doom's load menu and the save
# menu: the load happens on the next tic, so a little is plenty.
GAME_LOAD_SETTLE=${GAME_LOAD_SETTLE:-0.5}

# game_resave IWAD INFILE OUTFILE DESCRIPTION [ENGINE ARGS, e.g. -complevel 2]
# Loads INFILE in the engine (as slot 0: -loadgame 0, or for DSDA-Doom the
# load menu: F3, Return) and saves the loaded game to slot 1, copied to
# OUTFILE.  Return status:
#   0  loaded and re-saved
#   2  engine exited or reported an error: it rejected the file ("Bad
#      savegame", a crash...)
#   3  engine kept running but did not save the loaded game (it ignored it,
#      or refused it with a message on the screen only)
#   1  anything else (tools, start-up timeouts)
# On 2 and 3 the engine's messages go to stderr; GAME_RUN keeps the logs.
# DSDA-Doom starts on its title screen: a file it refuses leaves no game to
# save, so a refusal cannot pass for a re-save.
game_resave() {
    local iwad=$1 in=$2 out=$3 desc=$4 save rc=0 erc=0 n0 n1
    shift 4
    n0=$(game_save_name 0)
    n1=$(game_save_name 1)
    save=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    cp "$in" "$save/$n0"
    if [ "$GAME_E_LOADGAME" = 1 ]; then
        game_launch "$iwad" "$save" -loadgame 0 "$@" || return 1
    else
        game_launch "$iwad" "$save" "$@" || return 1
    fi
    # With -loadgame the file is read on the first game tic, just after the
    # window appears.
    if game_wait_window; then
        sleep "$GAME_KEY_SETTLE"
        if [ "$GAME_E_LOADGAME" = 0 ]; then
            { _game_key F3 && _game_key Return && sleep "$GAME_LOAD_SETTLE"; } || rc=2
        fi
        # The function GAME_AFTER_LOAD names, if set, plays the loaded game
        # before the save menu pauses it (a pending weapon raised, a shot).
        [ $rc -ne 0 ] || [ -z "${GAME_AFTER_LOAD:-}" ] || "$GAME_AFTER_LOAD" || rc=2
        [ $rc -ne 0 ] || { game_save_slot 1 "$desc" && game_wait_file "$save/$n1"; } || rc=$?
    else
        rc=2
    fi
    if [ $rc -ne 0 ] && ! _game_alive "$GAME_PID"; then rc=2; fi
    game_stop || erc=$?
    local said=0
    if [ $rc = 3 ] && game_errors | grep -q -i -E 'error|crash|bad savegame|incompatible|unrecogni'; then
        rc=2 said=1
    fi
    case $rc in
        0) cp "$save/$n1" "$out" ;;
        2) if [ "$erc" = 0 ] && [ $said = 0 ]; then return 1; fi
           game_err "$GAME_ENGINE rejected $in (exit status $erc):"; game_errors >&2 ;;
        *) rc=3; game_err "$GAME_ENGINE did not re-save $in (ignored it?):"; game_errors >&2 ;;
    esac
    return $rc
}

_game_stop_peer() {
    if [ -n "$GAME_PEER_PID" ]; then _game_kill "$GAME_PEER_PID"; fi
    if [ -n "$GAME_PEER_WRAP_PID" ]; then _game_kill "$GAME_PEER_WRAP_PID"; fi
    GAME_PEER_PID=""
    GAME_PEER_WRAP_PID=""
}

# What the engine makes of a copy: loaded and re-saved (GAME_AFTER_LOAD as
# set by the caller), once more when the tools fail (status 1: a start-up
# timeout on a busy machine). Sets GAME_LOAD_STATUS (game_resave's) and
# GAME_LOADED, the words for a table row.
# Usage: game_load_verdict IWAD COPY RESAVED [ENGINE ARGS...]
game_load_verdict() {
    local iwad=$1 copy=$2 resaved=$3 err=$GAME_WORK/load-verdict.err
    shift 3
    for _ in 1 2; do
        GAME_LOAD_STATUS=0
        game_resave "$iwad" "$copy" "$resaved" "AGAIN" "$@" 2>"$err" || GAME_LOAD_STATUS=$?
        [ "$GAME_LOAD_STATUS" = 1 ] || break
    done
    case $GAME_LOAD_STATUS in
        0) GAME_LOADED=loads ;;
        2) GAME_LOADED="refuses or crashes: $(grep -v '^game:' "$err" | grep . | tail -n1 | cut -c1-40)" ;;
        3) GAME_LOADED="ignores it (no game to save)" ;;
        *) GAME_LOADED="not run (tools)" ;;
    esac
}

# game_net_save IWAD OUTFILE DESCRIPTION [ENGINE ARGS, e.g. -warp 1 1]
# Two-player cooperative game: one engine runs as a private server, a second
# one connects to it over UDP on 127.0.0.1, and player 1 saves to slot 0.
# Both engines write the save; player 1's copy goes to OUTFILE.  Not
# reproducible: a netgame does not pause in the menu, so the level clock and
# the monsters keep moving while the keys are typed.
game_net_save() {
    local iwad=$1 out=$2 desc=$3 s1 s2 port client rc=0
    shift 3
    s1=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    s2=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    port=$((20000 + RANDOM % 20000))
    game_launch "$iwad" "$s1" -privateserver -nodes 2 -port "$port" \
        -skill "${GAME_SKILL:-3}" "$@" || return 1
    GAME_PEER_PID=$GAME_PID GAME_PEER_WRAP_PID=$GAME_WRAP_PID
    local srun=$GAME_RUN
    game_launch "$iwad" "$s2" -connect "127.0.0.1:$port" || { _game_stop_peer; return 1; }
    client=$GAME_RUN
    # The game windows open once both players have joined.
    if ! game_wait_window; then rc=1; fi
    # Send the keys to player 1, the server's engine.
    local cpid=$GAME_PID cwrap=$GAME_WRAP_PID
    GAME_PID=$GAME_PEER_PID GAME_WRAP_PID=$GAME_PEER_WRAP_PID GAME_RUN=$srun
    GAME_PEER_PID=$cpid GAME_PEER_WRAP_PID=$cwrap
    if [ $rc = 0 ] && game_wait_window; then
        # Past the screen melt: a netgame does not pause, so no race to win.
        sleep 1.5
        game_save_slot 0 "$desc" && game_wait_file "$s1/$(game_save_name 0)" || rc=$?
    else
        rc=1
    fi
    game_stop || true
    _game_stop_peer
    if [ $rc -ne 0 ]; then
        game_err "no netgame savegame (rc $rc); server said:"; game_errors >&2
        GAME_RUN=$client; game_err "client said:"; game_errors >&2
        return 1
    fi
    cp "$s1/$(game_save_name 0)" "$out"
}

# game_net_resave IWAD INFILE OUTFILE DESCRIPTION [ENGINE ARGS]
# INFILE loaded in a new two-player netgame (a private server with
# -loadgame 0 and a second engine -connect-ed to it, each with its own copy
# as slot 0), then player 1 saves it to slot 1: OUTFILE.  A netgame save
# loaded by one engine alone keeps only player 1.  Not reproducible: the
# game runs on while the keys are typed.  Status as game_resave's: 0 saved,
# 1 the engines did not come up, 3 no save appeared.
game_net_resave() {
    local iwad=$1 in=$2 out=$3 desc=$4 s1 s2 port client cpid cwrap srun rc=0 try
    shift 4
    s1=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    s2=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    cp "$in" "$s1/$(game_save_name 0)"
    cp "$in" "$s2/$(game_save_name 0)"
    port=$((20000 + RANDOM % 20000))
    game_launch "$iwad" "$s1" -privateserver -nodes 2 -port "$port" -loadgame 0 "$@" || return 1
    GAME_PEER_PID=$GAME_PID GAME_PEER_WRAP_PID=$GAME_WRAP_PID srun=$GAME_RUN
    game_launch "$iwad" "$s2" -connect "127.0.0.1:$port" || { _game_stop_peer; return 1; }
    client=$GAME_RUN
    game_wait_window || rc=1
    cpid=$GAME_PID cwrap=$GAME_WRAP_PID
    GAME_PID=$GAME_PEER_PID GAME_WRAP_PID=$GAME_PEER_WRAP_PID GAME_RUN=$srun
    GAME_PEER_PID=$cpid GAME_PEER_WRAP_PID=$cwrap
    [ $rc = 0 ] && game_wait_window || rc=1
    if [ $rc = 0 ]; then
        sleep 1.5
        # F2 before the loaded level is up is ignored: ask a few times.
        for try in 1 2 3 4 5; do
            rc=0
            game_save_slot 1 "$desc" && GAME_T_SAVE=4 game_wait_file "$s1/$(game_save_name 1)" || rc=$?
            [ $rc = 3 ] || break
            sleep 1
        done
    fi
    game_stop || true
    _game_stop_peer
    if [ $rc -ne 0 ]; then
        game_err "no netgame re-save (rc $rc); server said:"; game_errors >&2
        GAME_RUN=$client; game_err "client said:"; game_errors >&2
        return $(( rc == 2 ? 2 : rc == 3 ? 3 : 1 ))
    fi
    cp "$s1/$(game_save_name 1)" "$out"
}

# The folder of this file, for savewalk.py (the independent savegame reader).
GAME_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# game_edit_sticks IWAD INFILE OUTFILE HEALTH [ENGINE ARGS, e.g. -complevel 2]
# Proof that an edit sticks in the current engine: a copy of INFILE gets
# HEALTH written at player 1's record health and body health (by
# savewalk.py, which finds both), the engine loads it and re-saves it to
# OUTFILE, and OUTFILE must hold HEALTH at both places again.  Returns
# game_resave's status when the engine refuses the edited file, 4 when it
# re-saved it without the value, 0 when the value stuck.
game_edit_sticks() {
    local iwad=$1 in=$2 out=$3 health=$4 edited got rc=0
    shift 4
    edited=$(mktemp "$GAME_WORK/edited.XXXXXX")
    python3 "$GAME_LIB_DIR/savewalk.py" "$in" --set-health "$health" "$edited" >/dev/null ||
        { game_err "savewalk.py could not edit $in"; return 1; }
    game_resave "$iwad" "$edited" "$out" "TALVIRON EDIT" "$@" || return $?
    got=$(python3 "$GAME_LIB_DIR/savewalk.py" "$out" --get-health) ||
        { game_err "savewalk.py could not read $out"; return 4; }
    if [ "$got" != "$health $health" ]; then
        game_err "$GAME_ENGINE: health (record, body) after the re-save: $got, not $health $health"
        rc=4
    fi
    return $rc
}

# game_lift_save IWAD OUTFILE DESCRIPTION SECTOR FLOOR [ENGINE ARGS, e.g. -warp 7]
# A new game in which the player, at the start, presses "use" (space, held
# past Chocolate's screen melt: a key pressed and released between two tics
# is not seen), then saves until the save holds FLOOR (map units) as the
# floor of SECTOR: what a switch in front of the start moves (Freedoom 2
# MAP07: the start's pit, sector 55, rises from -128 to 0).  The moving
# takes game time, so the game is saved into slot 0, 1, ... each after
# GAME_LIFT_GAP seconds, at most GAME_LIFT_TRIES times; the save after the
# first that has it goes to OUTFILE (the one that has it, when the tries run
# out).  Fails if none has it.
GAME_LIFT_GAP=${GAME_LIFT_GAP:-2}
GAME_LIFT_TRIES=${GAME_LIFT_TRIES:-5}
game_lift_save() {
    local iwad=$1 out=$2 desc=$3 sector=$4 floor=$5 save rc=1 slot name keep="" got=""
    shift 5
    save=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    game_launch "$iwad" "$save" -skill "${GAME_SKILL:-3}" "$@" || return 1
    if ! game_wait_window; then
        game_stop || true
        game_err "engine did not come up:"; game_errors >&2
        return 1
    fi
    sleep "$GAME_KEY_SETTLE"
    if _game_window; then
        DISPLAY=$GAME_DISPLAY xdotool keydown --window "$GAME_WIN" space
        sleep 1.5
        DISPLAY=$GAME_DISPLAY xdotool keyup --window "$GAME_WIN" space
        for ((slot = 0; slot < GAME_LIFT_TRIES; slot++)); do
            sleep "$GAME_LIFT_GAP"
            name=$(game_save_name "$slot")
            { game_save_slot "$slot" "$desc" && game_wait_file "$save/$name"; } || break
            got=$(python3 "$GAME_LIB_DIR/savewalk.py" "$save/$name" --sector "$sector") || break
            if [ "${got%% *}" = "$floor" ]; then
                # What else the switch set moving may still move: on a
                # loaded machine the game runs fewer tics in the same time.
                # One more save, a gap later, holds the planes at rest.
                keep=$name
                if [ $rc -eq 0 ]; then break; fi
                rc=0
            fi
        done
    fi
    game_stop || true
    if [ $rc -ne 0 ]; then
        game_err "$GAME_ENGINE: no save with floor $floor in sector $sector (last: ${got:-none}):"
        game_errors >&2
        return 1
    fi
    cp "$save/$keep" "$out"
}

# game_fire_save IWAD OUTFILE DESCRIPTION [ENGINE ARGS, e.g. -warp 1]
# A new game in which the player fires (Control held 1.2 s) at the start,
# saved a second later: the sectors the shots were heard in then name the
# player as their sound target.
_game_fire() {
    _game_alive "$GAME_PID" && _game_window || return 1
    DISPLAY=$GAME_DISPLAY xdotool keydown --window "$GAME_WIN" Control_L
    sleep 1.2
    DISPLAY=$GAME_DISPLAY xdotool keyup --window "$GAME_WIN" Control_L
    sleep 1
}
game_fire_save() { GAME_BEFORE_SAVE=_game_fire game_new_save "$@"; }

# game_net_demo IWAD OUTFILE [ENGINE ARGS, e.g. -warp 1]
# A demo of a two-player cooperative game of Chocolate Doom (GAME_CHOCOLATE_BIN):
# a private server recording it (-record, -maxdemo 3: about ten seconds,
# then the server writes it and quits) and a second engine joined over
# 127.0.0.1.  OUTFILE is the .lmp.  For the engines with no network game
# of their own (DSDA-Doom 0.27 to 0.29), whose playback of it is a game of
# two players that their menu saves (game_demo_save).
game_net_demo() {
    local iwad=$1 out=$2 s1 s2 port demo i engine=$GAME_ENGINE release=$GAME_RELEASE rc=1
    shift 2
    game_use chocolate
    s1=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    s2=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    demo=$(mktemp -u "$GAME_WORK/netdemo.XXXXXX")
    port=$((20000 + RANDOM % 20000))
    if game_launch "$iwad" "$s1" -privateserver -nodes 2 -port "$port" \
        -skill "${GAME_SKILL:-3}" -record "$demo" -maxdemo 3 "$@"; then
        GAME_PEER_PID=$GAME_PID GAME_PEER_WRAP_PID=$GAME_WRAP_PID
        if game_launch "$iwad" "$s2" -connect "127.0.0.1:$port"; then
            for ((i = 0; i < 300; i++)); do
                [ -s "$demo.lmp" ] && ! _game_alive "$GAME_PEER_PID" && { rc=0; break; }
                sleep 0.1
            done
        fi
    fi
    game_stop || true
    _game_stop_peer
    game_use "$engine" $release
    [ $rc = 0 ] || { game_err "no netgame demo recorded"; return 1; }
    cp "$demo.lmp" "$out"
}

# game_demo_save IWAD DEMO OUTFILE DESCRIPTION [ENGINE ARGS]
# The current engine plays DEMO back (-playdemo) and, two seconds in, saves
# it from the menu to slot 0: OUTFILE holds every player of the demo.
game_demo_save() {
    local iwad=$1 demo=$2 out=$3 desc=$4 save name rc=0
    shift 4
    name=$(game_save_name 0)
    save=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    game_launch "$iwad" "$save" -playdemo "$demo" "$@" || return 1
    if game_wait_window; then
        sleep 2
        { game_save_slot 0 "$desc" && game_wait_file "$save/$name"; } || rc=$?
    else
        rc=1
    fi
    game_stop || true
    if [ $rc -ne 0 ]; then
        game_err "no savegame of the demo's playback (rc $rc):"; game_errors >&2
        return 1
    fi
    cp "$save/$name" "$out"
}
