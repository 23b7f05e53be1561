#!/usr/bin/env bash
# Produce real savegames with the real engine (Chocolate Doom + Freedoom):
#   OUTDIR/doom1.dsg  freedoom1.wad, E1M1, skill 3 (Hurt me plenty)
#   OUTDIR/doom2.dsg  freedoom2.wad, MAP01, skill 3
# Options:
#   --check  load each save back into the engine and re-save it
#            (OUTDIR/doom1-resave.dsg, OUTDIR/doom2-resave.dsg)
#   --net    also OUTDIR/doom1-coop.dsg: two-player coop on E1M1, saved by
#            player 1 (two local engines over UDP; not reproducible)
# Usage: make-saves.sh [--check] [--net] OUTDIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"

check=0 net=0
while [ $# -gt 0 ]; do
    case $1 in
        --check) check=1; shift ;;
        --net) net=1; shift ;;
        *) break ;;
    esac
done
if [ $# -ne 1 ]; then
    echo "usage: $0 [--check] [--net] OUTDIR" >&2
    exit 64
fi
outdir=$1
mkdir -p "$outdir"

game_env_init
trap game_env_cleanup EXIT
# Make sure a signal still runs the EXIT trap (and so the cleanup).
trap 'exit 130' INT TERM HUP

game_new_save "$GAME_IWAD1" "$outdir/doom1.dsg" "TALVIRON E1M1" -warp 1 1
game_new_save "$GAME_IWAD2" "$outdir/doom2.dsg" "TALVIRON MAP01" -warp 1

if [ $check = 1 ]; then
    game_resave "$GAME_IWAD1" "$outdir/doom1.dsg" "$outdir/doom1-resave.dsg" "TALVIRON RESAVE"
    game_resave "$GAME_IWAD2" "$outdir/doom2.dsg" "$outdir/doom2-resave.dsg" "TALVIRON RESAVE"
fi
if [ $net = 1 ]; then
    game_net_save "$GAME_IWAD1" "$outdir/doom1-coop.dsg" "TALVIRON COOP" -warp 1 1
    # A single-player load: the engine accepts it, but its re-save marks
    # player 2 absent (player 2's body stays among the map objects).
    if [ $check = 1 ]; then
        game_resave "$GAME_IWAD1" "$outdir/doom1-coop.dsg" "$outdir/doom1-coop-resave.dsg" "TALVIRON RESAVE"
    fi
fi

ls -l "$outdir"/*.dsg
