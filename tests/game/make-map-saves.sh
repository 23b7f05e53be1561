#!/usr/bin/env bash
# Start-of-map saves made by one engine: one save per map, named after it
# (E1M7.dsg, MAP20.dsg) in OUTDIR.  Maps: E1M1..E4M9 (Freedoom: Phase 1)
# and MAP01..MAP32 (Freedoom: Phase 2), "all" for every one of them.
#
# Usage: make-map-saves.sh OUTDIR ENGINE[-RELEASE] MAP...
#   ENGINE: chocolate | crispy | woof | dsda | nugget; -RELEASE (e.g.
#   woof-15.3.0) picks the release built under the engines' cache.
# Exit status: 0 every save made, 1 some not (named on stderr), 77 a tool
# or WAD missing (a failure with CI=true).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
out=$1 which=$2
shift 2
engine=${which%%-*}
release=""
[ "$engine" = "$which" ] || release=${which#*-}

game_require Xvfb xdotool setarch "$GAME_IWAD1" "$GAME_IWAD2"
if [ -n "$release" ]; then
    case $engine in
        woof) game_require_engines "woof-$release" ;;
        *) game_require_engines "$engine-doom-$release" ;;
    esac
else
    case $engine in
        chocolate) game_require "$GAME_CHOCOLATE_BIN" ;;
        crispy) game_require "$GAME_CRISPY_BIN" ;;
        woof) game_require "$GAME_WOOF_BIN" ;;
        dsda) game_require "$GAME_DSDA_BIN" ;;
        *) game_require "$engine" ;;
    esac
fi
game_use "$engine" $release || exit 1
trap game_env_cleanup EXIT
game_env_init || { echo "could not start Xvfb" >&2; exit 1; }
mkdir -p "$out"
# Chocolate Doom saves a map whose game is larger than the original save
# buffer only without its vanilla limit.
echo "vanilla_savegame_limit 0" >>"$GAME_WORK/home/.local/share/chocolate-doom/chocolate-doom.cfg"

maps=("$@")
if [ "${maps[0]:-}" = all ]; then
    maps=()
    for e in 1 2 3 4; do for m in 1 2 3 4 5 6 7 8 9; do maps+=("E${e}M$m"); done; done
    for m in $(seq -w 1 32); do maps+=("MAP$m"); done
fi

failed=()
for map in "${maps[@]}"; do
    if [[ $map =~ ^E([1-4])M([1-9])$ ]]; then
        iwad=$GAME_IWAD1 warp=(-warp "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}")
    elif [[ $map =~ ^MAP([0-9][0-9])$ ]]; then
        iwad=$GAME_IWAD2 warp=(-warp "$((10#${BASH_REMATCH[1]}))")
    else
        echo "not a Freedoom map: $map" >&2; exit 1
    fi
    made=0
    # Status 1 is the tools' (a start-up timeout on a busy machine): once more.
    for _ in 1 2; do
        if game_new_save "$iwad" "$out/$map.dsg" "$map" "${warp[@]}"; then made=1; break; fi
    done
    [ $made = 1 ] || failed+=("$map")
done
[ ${#failed[@]} = 0 ] || { echo "no save of: ${failed[*]}" >&2; exit 1; }
