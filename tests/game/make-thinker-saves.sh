#!/usr/bin/env bash
# Real savegames holding the "special" thinkers (moving ceilings, doors,
# floors, plats, elevators, lights, scrollers, pushers) of Woof! and
# DSDA-Doom, for measuring their class bytes and record sizes.
#
# thinker-wads.py writes two PWADs, copies of freedoom2.wad's MAP07 with only
# specials, tags and heights changed (see there).  Each is loaded with
# `-file X.wad -warp 7`; the player, in the start's pit, holds "use" (the
# switch in front), lets go, holds it again (the switch behind the first),
# and the game is saved into slots 0, 1, 2 a moment apart.  (No turning:
# DSDA-Doom does not see held arrow keys sent by xdotool, with or without
# --window; it sees a held space.)  The first save in which thinkerwalk.py
# walks the whole thinker list and finds every class wanted for the mode
# is OUTDIR/<mode>-<a|b>.dsg.  The modes:
#   woof     Woof!, default complevel (MBF21, 221)
#   woof202  Woof! -complevel boom
#   woof109  Woof! -complevel vanilla
#   dsda21   DSDA-Doom -complevel 21 (MBF21)
#   dsda9    DSDA-Doom -complevel 9 (Boom 2.02)
#   dsda2    DSDA-Doom -complevel 2 (DOOM 1.9)
#   woof15   Woof! 15.3.0, default complevel (save version "Woof 15.0.0")
#   woof14   Woof! 14.5.0, default complevel ("Woof 13.0.0")
#   nugget   Nugget Doom 5.1.0, default complevel ("Nugget 4.6.0")
# (the last three from build-engines.sh's releases; run only when named
# in --only).
# Vanilla complevels have no elevator, pusher or friction lines: there the
# b save wants the floor only.
# Options: --only MODE[,MODE...]; --keep (the PWADs stay in OUTDIR).
# Usage: make-thinker-saves.sh [--only MODES] [--keep] OUTDIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"

only="" keep=0
while [ $# -gt 0 ]; do
    case $1 in
        --only) only=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        *) break ;;
    esac
done
if [ $# -ne 1 ]; then
    echo "usage: $0 [--only MODES] [--keep] OUTDIR" >&2
    exit 64
fi
outdir=$1
mkdir -p "$outdir"

# Seconds: "use" held at the start (past Woof's and DSDA's first tics),
# let go, held again, between saves.
SP_USE=${SP_USE:-1.2}
SP_OFF=${SP_OFF:-0.4}
SP_USE2=${SP_USE2:-0.6}
SP_GAP=${SP_GAP:-0.8}

# MODE ENGINE WANT-A WANT-B ARGS...  (WANT: class bytes, comma-separated)
#   Woof!: 0 ceiling 1 door 2 floor 3 plat 4 flash 5 strobe 6 glow
#          7 elevator 8 scroll 9 pusher 10 fire flicker
#          12 friction (-complevel boom only)
#   DSDA:  1 ceiling 2 door 3 floor 4 plat 5 flash 6 strobe 7 glow
#          9 elevator 10 scroll 11 pusher 12 fire flicker
#          14 friction (complevel 9 only)
MODES=(
    "woof woof 0,1,3,4,5,6,8,9,10 2,4,6,7"
    "woof202 woof 0,1,3,4,5,6,8,9,10,12 2,4,6,7 -complevel boom"
    "woof109 woof 0,1,3,4,5,6,8,10 2,4,6 -complevel vanilla"
    "dsda21 dsda 1,2,4,5,6,7,10,11,12 3,5,7,9 -complevel 21"
    "dsda9 dsda 1,2,4,5,6,7,10,11,12,14 3,5,7,9 -complevel 9"
    "dsda2 dsda 1,2,4,5,6,7,10,12 3,5,7 -complevel 2"
    "woof15 woof:15.3.0 0,1,3,4,5,6,8,9,10 2,4,6,7"
    "woof14 woof:14.5.0 0,1,3,4,5,6,8,9,10 2,4,6,7"
    "nugget nugget:5.1.0 0,1,3,4,5,6,8,9,10 2,4,6,7"
)
RELEASE_MODES=",woof15,woof14,nugget,"
SP_WANT=${SP_WANT:-}   # set: these classes instead (for exploring)

game_env_init
trap game_env_cleanup EXIT
trap 'exit 130' INT TERM HUP

wads=$GAME_WORK/wads
[ $keep = 1 ] && wads=$outdir
python3 "$here/thinker-wads.py" "$GAME_IWAD2" "$wads"

hold() {
    _game_window || return 1
    DISPLAY=$GAME_DISPLAY xdotool keydown --window "$GAME_WIN" "$2"
    sleep "$1"
    DISPLAY=$GAME_DISPLAY xdotool keyup --window "$GAME_WIN" "$2"
}

# special_save WAD OUT WANT [ENGINE ARGS]
special_save() {
    local wad=$1 out=$2 want=$3 save slot name rc=1
    shift 3
    save=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    game_launch "$GAME_IWAD2" "$save" -skill 3 -file "$wad" -warp 7 "$@" || return 1
    if ! game_wait_window; then
        game_stop || true
        game_err "engine did not come up:"; game_errors >&2
        return 1
    fi
    sleep "$GAME_KEY_SETTLE"
    if hold "$SP_USE" space && sleep "$SP_OFF" && hold "$SP_USE2" space; then
        for slot in 0 1 2; do
            sleep "$SP_GAP"
            name=$(game_save_name "$slot")
            # The save menu opens on the slot saved last: one Down each
            # time after the first.
            { game_save_slot "$((slot > 0 ? 1 : 0))" "TALVIRON SPECIALS" && game_wait_file "$save/$name"; } || break
            if python3 "$here/thinkerwalk.py" "$save/$name" --want "$want" >"$save/walk$slot.txt"; then
                rc=0; break
            fi
        done
    fi
    game_stop || true
    if [ $rc -ne 0 ]; then
        game_err "$GAME_ENGINE $*: no save with classes $want; the walks:"
        cat "$save"/walk*.txt >&2 2>/dev/null || true
        # Kept for a look (thinkerwalk.py --learn): the last save made.
        if [ -n "${name:-}" ] && [ -s "$save/$name" ]; then cp "$save/$name" "$out.unwalked"; fi
        game_errors >&2
        return 1
    fi
    # The engine loaded the PWAD: its name is in the save's WAD list.
    grep -q -a "$(basename "$wad")" "$save/$name" || { game_err "$wad not named in the save"; return 1; }
    cp "$save/$name" "$out"
    tail -n 2 "$save/walk$slot.txt" | head -n 1
}

fails=0
for m in "${MODES[@]}"; do
    read -r mode engine want_a want_b args <<<"$m"
    # shellcheck disable=SC2086
    set -- $args
    if [ -n "$only" ] && [[ ",$only," != *",$mode,"* ]]; then continue; fi
    if [ -z "$only" ] && [[ $RELEASE_MODES == *",$mode,"* ]]; then continue; fi
    game_use "$engine"
    for v in a b; do
        want=$want_a; [ $v = b ] && want=$want_b
        [ -n "$SP_WANT" ] && want=$SP_WANT
        if special_save "$wads/thinkers-$v.wad" "$outdir/$mode-map07-thinkers-$v.dsg" "$want" "$@"; then
            echo "$mode $v: $(stat -c %s "$outdir/$mode-map07-thinkers-$v.dsg") bytes"
        else
            echo "FAIL $mode $v"; fails=$((fails + 1))
        fi
    done
done
[ $fails = 0 ] || { echo "$fails failure(s)"; exit 1; }
