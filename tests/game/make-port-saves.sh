#!/usr/bin/env bash
# Real savegames from every engine installed here, on freedoom2.wad MAP01,
# skill 3, each made twice: a fresh start, and after the cheats
#   iddqd idkfa idbeholdr idbeholda idbeholdl
# were typed.  OUTDIR/<mode>-map01.dsg and OUTDIR/<mode>-map01-cheats.dsg for
# the modes
#   chocolate  Chocolate Doom (the DOOM 1.9 format)
#   crispy     Crispy Doom (1.9 format + a text trailer)
#   woof       Woof!, default complevel (MBF21, 221)
#   woof109    Woof! -complevel vanilla (109)
#   dsda21     DSDA-Doom -complevel 21 (MBF21)
#   dsda2      DSDA-Doom -complevel 2 (DOOM 1.9)
# and, Chocolate only, OUTDIR/chocolate-map20.dsg (MAP20: two player-1
# starts, the first map object becomes a voodoo doll); Woof! only,
# OUTDIR/woof-map01-shots.dsg (shots fired: sectors with a sound target).
# Options:
#   --check  the proof that an edit sticks: each cheats save gets health 150
#            in player 1's record and body, is loaded and re-saved by its
#            own engine (OUTDIR/<mode>-edit150-resave.dsg) and must hold 150
#            in both again; and a truncated file must be refused.
#   --only MODE[,MODE...]  just these modes
# Prints the time each engine took for each step.
# Usage: make-port-saves.sh [--check] [--only MODES] OUTDIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"

check=0 only=""
while [ $# -gt 0 ]; do
    case $1 in
        --check) check=1; shift ;;
        --only) only=$2; shift 2 ;;
        *) break ;;
    esac
done
if [ $# -ne 1 ]; then
    echo "usage: $0 [--check] [--only MODES] OUTDIR" >&2
    exit 64
fi
outdir=$1
mkdir -p "$outdir"

CHEATS="iddqd idkfa idbeholdr idbeholda idbeholdl"

# MODE ENGINE ARGS...
MODES=(
    "chocolate chocolate"
    "crispy crispy"
    "woof woof"
    "woof109 woof -complevel vanilla"
    "dsda21 dsda -complevel 21"
    "dsda2 dsda -complevel 2"
)

game_env_init
trap game_env_cleanup EXIT
trap 'exit 130' INT TERM HUP

ms() { local t; t=$(date +%s%N); echo $((t / 1000000)); }
timing() { printf 'time %-10s %-12s %6d ms\n' "$1" "$2" "$3"; }
fails=0

for m in "${MODES[@]}"; do
    read -r mode engine args <<<"$m"
    # shellcheck disable=SC2086
    set -- $args
    if [ -n "$only" ] && [[ ",$only," != *",$mode,"* ]]; then continue; fi
    game_use "$engine"
    t=$(ms)
    GAME_CHEATS="" game_new_save "$GAME_IWAD2" "$outdir/$mode-map01.dsg" "TALVIRON" -warp 1 "$@"
    timing "$mode" new-save $(($(ms) - t))
    t=$(ms)
    GAME_CHEATS=$CHEATS game_new_save "$GAME_IWAD2" "$outdir/$mode-map01-cheats.dsg" "TALVIRON" -warp 1 "$@"
    timing "$mode" new-cheats $(($(ms) - t))
    if [ "$mode" = chocolate ]; then
        game_new_save "$GAME_IWAD2" "$outdir/chocolate-map20.dsg" "TALVIRON MAP20" -warp 20
        # A floor moved since the map's start: the pit of MAP07's start
        # (sector 55) raised by the switch in front from -128 to 0.
        game_lift_save "$GAME_IWAD2" "$outdir/chocolate-map07-lift.dsg" "TALVIRON MAP07" 55 0 -warp 7
    fi
    if [ "$mode" = woof ]; then
        # Sectors with a sound target: Woof! saves one per sector.
        game_fire_save "$GAME_IWAD2" "$outdir/woof-map01-shots.dsg" "FIRE" -warp 1
    fi
    if [ $check = 1 ]; then
        t=$(ms)
        rc=0
        game_edit_sticks "$GAME_IWAD2" "$outdir/$mode-map01-cheats.dsg" \
            "$outdir/$mode-edit150-resave.dsg" 150 "$@" || rc=$?
        timing "$mode" edit+resave $(($(ms) - t))
        if [ $rc = 0 ]; then
            echo "$mode: health 150 in record and body survived the engine's load and re-save"
        else
            echo "FAIL $mode: the edit did not stick (status $rc)"; fails=$((fails + 1))
        fi
        # The control: a file cut short must not pass for a re-save.
        head -c 2000 "$outdir/$mode-map01.dsg" >"$GAME_WORK/short.dsg"
        t=$(ms)
        rc=0
        game_resave "$GAME_IWAD2" "$GAME_WORK/short.dsg" "$GAME_WORK/short-resave.dsg" \
            "TALVIRON SHORT" "$@" 2>"$GAME_WORK/short.err" || rc=$?
        timing "$mode" refusal $(($(ms) - t))
        if [ $rc = 0 ]; then
            echo "FAIL $mode: a truncated file was re-saved"; fails=$((fails + 1))
        else
            echo "$mode: a truncated file is refused (status $rc: $(head -n 3 "$GAME_WORK/short.err" | tr '\n' ' '))"
        fi
    fi
done

ls -l "$outdir"/*.dsg
[ $fails = 0 ] || { echo "$fails failure(s)"; exit 1; }
