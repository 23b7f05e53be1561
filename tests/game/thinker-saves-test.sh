#!/usr/bin/env bash
# Fresh saves of Woof! and DSDA-Doom holding every special either port
# saves (make-thinker-saves.sh: ceilings, doors, floors, plats, elevators,
# lights, scrollers, pushers, friction; six complevels): --check walks
# each whole thinker list and says ok.
#
# Usage: thinker-saves-test.sh PATH-OF-TALVIRON
# Exit status: 0 pass, 1 fail, 77 skip (an engine, Xvfb, xdotool or the
# Freedoom WADs are missing; with CI=true that is a failure).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
talviron=$1

game_require "$GAME_WOOF_BIN" "$GAME_DSDA_BIN" Xvfb xdotool setarch python3 "$GAME_IWAD2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$here/make-thinker-saves.sh" "$work" >"$work/make.log" 2>&1; then
    cat "$work/make.log"
    echo "FAIL: the engines did not make every save"
    exit 1
fi
failures=0 saves=0
for save in "$work"/*.dsg; do
    saves=$((saves + 1))
    out=$("$talviron" --check --json "$save"); rc=$?
    if [ $rc != 0 ] || [[ "$out" != *'"checked":"header, records, world, thinkers, specials,'* ]]; then
        echo "FAIL: $(basename "$save"): --check exit $rc: $out"
        failures=$((failures + 1))
    else
        echo "$(basename "$save"): ok"
    fi
done
[ $saves -gt 0 ] || { echo "FAIL: no saves made"; exit 1; }
[ $failures = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS: $saves saves"
