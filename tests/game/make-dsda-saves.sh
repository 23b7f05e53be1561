#!/usr/bin/env bash
# Real savegames of the DSDA-Doom releases build-engines.sh builds (save
# version 6 of 0.29.4, save version 5 of 0.28.3 and of 0.27.5, whose records
# differ), on freedoom2.wad, skill 3.  For each release R (029, 028, 027):
#   OUTDIR/dsdaR-map01.dsg         a fresh MAP01, -complevel 21
#   OUTDIR/dsdaR-map01-cheats.dsg  the same after
#                                  iddqd idkfa idbeholdr idbeholda idbeholdl
#   OUTDIR/dsdaR-map07-rising.dsg  MAP07, -complevel 2 (the 64 bytes of game
#                                  options): the switch in front of the start
#                                  pressed, saved while the start's pit
#                                  (sector 55) rises from -128 (a floor
#                                  special in the thinkers)
#   OUTDIR/dsdaR-map01-solonet.dsg a fresh MAP01 with -solo-net (a net game
#                                  of one player: these releases have no
#                                  network game for a second one)
#   OUTDIR/dsdaR-coop.dsg          two players: a netgame demo recorded by
#                                  Chocolate Doom (MAP01) played back by the
#                                  release, saved from the menu 2 s in
# Options: --only R[,R...] (e.g. --only 029).
# Usage: make-dsda-saves.sh [--only RELEASES] OUTDIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"

only=""
while [ $# -gt 0 ]; do
    case $1 in
        --only) only=$2; shift 2 ;;
        *) break ;;
    esac
done
if [ $# -ne 1 ]; then
    echo "usage: $0 [--only RELEASES] OUTDIR" >&2
    exit 64
fi
outdir=$1
mkdir -p "$outdir"

CHEATS="iddqd idkfa idbeholdr idbeholda idbeholdl"
RELEASES=("029 0.29.4" "028 0.28.3" "027 0.27.5")

game_require "$GAME_CHOCOLATE_BIN"
game_require_engines dsda-doom-0.29.4 dsda-doom-0.28.3 dsda-doom-0.27.5
game_env_init
trap game_env_cleanup EXIT
trap 'exit 130' INT TERM HUP

# "Use" held for a second at the start: the switch in front raises the pit,
# at one unit a tic, so the floor still moves when the menu stops the game.
press_use() {
    _game_alive "$GAME_PID" && _game_window || return 1
    DISPLAY=$GAME_DISPLAY xdotool keydown --window "$GAME_WIN" space
    sleep 1
    DISPLAY=$GAME_DISPLAY xdotool keyup --window "$GAME_WIN" space
}

for r in "${RELEASES[@]}"; do
    read -r short release <<<"$r"
    if [ -n "$only" ] && [[ ",$only," != *",$short,"* ]]; then continue; fi
    game_use dsda "$release"
    p=$outdir/dsda$short
    GAME_CHEATS="" game_new_save "$GAME_IWAD2" "$p-map01.dsg" "TALVIRON" -warp 1 -complevel 21
    GAME_CHEATS=$CHEATS game_new_save "$GAME_IWAD2" "$p-map01-cheats.dsg" "TALVIRON" \
        -warp 1 -complevel 21
    GAME_BEFORE_SAVE=press_use game_new_save "$GAME_IWAD2" "$p-map07-rising.dsg" \
        "TALVIRON MAP07" -warp 7 -complevel 2
    GAME_CHEATS="" game_new_save "$GAME_IWAD2" "$p-map01-solonet.dsg" "TALVIRON NET" \
        -warp 1 -complevel 21 -solo-net
    game_net_demo "$GAME_IWAD2" "$GAME_WORK/coop.lmp" -warp 1
    game_demo_save "$GAME_IWAD2" "$GAME_WORK/coop.lmp" "$p-coop.dsg" "TALVIRON COOP"
done
ls -l "$outdir"/dsda0*.dsg
