#!/usr/bin/env bash
# Real savegames from the current releases of Woof!, Nugget Doom, Chocolate
# Doom and Crispy Doom (built by ../shared/engines/build-engines.sh), on freedoom2.wad MAP01, skill 3:
#   OUTDIR/<mode>-map01.dsg         a fresh start
#   OUTDIR/<mode>-map01-cheats.dsg  after iddqd idkfa idbeholdr idbeholda
#                                   idbeholdl
#   OUTDIR/<mode>-coop.dsg          a two-player cooperative netgame (one
#                                   engine a private server, a second one
#                                   joined over 127.0.0.1), saved by player 1
#   OUTDIR/<mode>-solonet.dsg       -solo-net: a netgame of one player (the
#                                   engine makes no second player there)
# for the modes
#   woof15   Woof! 15.3.0  (save version "Woof 15.0.0")
#   woof14   Woof! 14.5.0  ("Woof 13.0.0")
#   nugget   Nugget Doom 5.1.0  ("Nugget 4.6.0")
#   chocolate311  Chocolate Doom 3.1.1  ("version 109")
#   crispy71      Crispy Doom 7.1  ("version 109" and its trailer)
# The saves with moving sectors come from make-thinker-saves.sh (its modes
# of the same names).
# Usage: make-release-saves.sh [--only MODE[,MODE...]] OUTDIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"

only=""
if [ "${1:-}" = --only ]; then only=$2; shift 2; fi
if [ $# -ne 1 ]; then
    echo "usage: $0 [--only MODES] OUTDIR" >&2
    exit 64
fi
outdir=$1
mkdir -p "$outdir"
CHEATS="iddqd idkfa idbeholdr idbeholda idbeholdl"
MODES=("woof15 woof 15.3.0" "woof14 woof 14.5.0" "nugget nugget 5.1.0"
       "chocolate311 chocolate 3.1.1" "crispy71 crispy 7.1")

game_require_engines woof-15.3.0 woof-14.5.0 nugget-doom-5.1.0 chocolate-doom-3.1.1 crispy-doom-7.1
game_env_init
trap game_env_cleanup EXIT
trap 'exit 130' INT TERM HUP

for m in "${MODES[@]}"; do
    read -r mode engine release <<<"$m"
    if [ -n "$only" ] && [[ ",$only," != *",$mode,"* ]]; then continue; fi
    game_use "$engine" "$release"
    GAME_CHEATS="" game_new_save "$GAME_IWAD2" "$outdir/$mode-map01.dsg" "TALVIRON" -warp 1
    GAME_CHEATS=$CHEATS game_new_save "$GAME_IWAD2" "$outdir/$mode-map01-cheats.dsg" "TALVIRON" -warp 1
    game_net_save "$GAME_IWAD2" "$outdir/$mode-coop.dsg" "TALVIRON COOP" -warp 1
    GAME_CHEATS="" game_new_save "$GAME_IWAD2" "$outdir/$mode-solonet.dsg" "TALVIRON SOLO" -warp 1 -solo-net
    echo "$mode: $(cd "$outdir" && ls -l "$mode"-*.dsg | awk '{print $9, $5}' | tr '\n' ' ')"
done
