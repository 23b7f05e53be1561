#!/usr/bin/env bash
# Produce real savegames with the real engine (Chocolate Doom + Freedoom):
#   OUTDIR/doom1.dsg  freedoom1.wad, E1M1, skill 3 (Hurt me plenty)
#   OUTDIR/doom2.dsg  freedoom2.wad, MAP01, skill 3
# With --check, each save is also loaded back into the engine and re-saved
# (OUTDIR/doom1-resave.dsg, OUTDIR/doom2-resave.dsg) to prove the load path.
# Usage: make-saves.sh [--check] OUTDIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=game-lib.sh
. "$here/game-lib.sh"

check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
if [ $# -ne 1 ]; then
    echo "usage: $0 [--check] OUTDIR" >&2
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

ls -l "$outdir"/*.dsg
