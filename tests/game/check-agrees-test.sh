#!/usr/bin/env bash
# --check and the game agree on the thinkers of Woof! and DSDA-Doom saves:
#   1. a sound save (the fixtures): --check says ok, the engine loads and
#      re-saves it, and --check says ok of the engine's own re-save;
#   2. a copy with a map object's or a special's class byte changed:
#      --check names it at its offset with the words the engine stops with,
#      and the engine, loading it, stops with exactly those words.
#
# --dsda-releases: the DSDA-Doom releases build-engines.sh builds (0.29.4,
# 0.28.3, 0.27.5) on their fixtures, instead of Debian's Woof! and DSDA-Doom.
# --woof-releases: Woof! 15.3.0 and 14.5.0 and Nugget Doom 5.1.0 on theirs.
#
# Usage: check-agrees-test.sh [--dsda-releases | --woof-releases] PATH-OF-TALVIRON
# Exit status: 0 pass, 1 fail, 77 skip (an engine, Xvfb, xdotool or the
# Freedoom WADs are missing; with CI=true that is a failure).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
releases=0
if [ "${1:-}" = --dsda-releases ]; then releases=1; shift; fi
if [ "${1:-}" = --woof-releases ]; then releases=2; shift; fi
talviron=$1
fixtures=$here/../fixtures

if [ $releases = 1 ]; then
    game_require Xvfb xdotool setarch python3 "$GAME_IWAD2"
    game_require_engines dsda-doom-0.29.4 dsda-doom-0.28.3 dsda-doom-0.27.5
elif [ $releases = 2 ]; then
    game_require Xvfb xdotool setarch python3 "$GAME_IWAD2"
    game_require_engines woof-15.3.0 woof-14.5.0 nugget-doom-5.1.0
else
    game_require "$GAME_WOOF_BIN" "$GAME_DSDA_BIN" Xvfb xdotool setarch python3 "$GAME_IWAD2"
fi
trap game_env_cleanup EXIT
game_env_init || { echo "FAIL: could not start Xvfb"; exit 1; }
WORK=$GAME_WORK/agrees
mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# ENGINE is Debian's (dsda) or a built release (dsda:0.29.4).
use() {
    case $1 in *:*) game_use "${1%%:*}" "${1#*:}" ;; *) game_use "$1" ;; esac
}

# ENGINE FIXTURE ENGINE-ARGS...
sound() {
    local engine=$1 fixture=$2 out
    shift 2
    use "$engine"
    if ! out=$("$talviron" --check "$fixtures/$fixture"); then
        fail "$fixture: --check: $out"; return
    fi
    if ! game_resave "$GAME_IWAD2" "$fixtures/$fixture" "$WORK/$fixture" "AGREES" "$@"; then
        fail "$fixture: $engine did not re-save it"; return
    fi
    out=$("$talviron" --check "$WORK/$fixture") || fail "$fixture re-saved by $engine: --check: $out"
    echo "$fixture: ok, re-saved by $engine, the re-save ok"
}

# ENGINE FIXTURE OFFSET VALUE ENGINE-ARGS...
broken() {
    local engine=$1 fixture=$2 offset=$3 value=$4 copy out rc said
    shift 4
    use "$engine"
    copy=$WORK/broken-$offset-$fixture
    python3 - "$fixtures/$fixture" "$copy" "$offset" "$value" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
data[int(sys.argv[3])] = int(sys.argv[4])
open(sys.argv[2], 'wb').write(data)
PY
    out=$("$talviron" --check "$copy"); rc=$?
    said=$(sed -n 's/.*(the game stops: "\(.*\)")$/\1/p' <<<"$out")
    if [ $rc != 1 ] || [[ "$out" != *"$copy:$offset: error: unknown "*" class $value at $offset "* ]] ||
        [ -z "$said" ]; then
        fail "$fixture with $value at $offset: --check exit $rc: $out"; return
    fi
    # Status 1 is the tools' (a start-up timeout on a busy machine): once more.
    for _ in 1 2; do
        rc=0
        game_resave "$GAME_IWAD2" "$copy" "$WORK/resaved-$offset-$fixture" "BROKEN" "$@" \
            2>"$WORK/err" || rc=$?
        [ $rc = 1 ] || break
    done
    if [ $rc != 2 ]; then
        fail "$fixture with $value at $offset: $engine did not refuse it (status $rc): $(cat "$WORK/err")"
    elif ! cat "$GAME_RUN/engine.out" "$GAME_RUN/engine.err" | grep -q -F -- "$said"; then
        fail "$fixture with $value at $offset: $engine stopped without \"$said\": $(cat "$WORK/err")"
    else
        echo "$fixture with $value at $offset: --check and $engine both say \"$said\""
    fi
}

if [ $releases = 1 ]; then
    # A MAP07 save holding a moving floor, and the fifth map object's class
    # byte of a MAP01 save, per release.
    sound dsda:0.29.4 dsda029-map07-rising.dsg -complevel 2
    broken dsda:0.29.4 dsda029-map01.dsg 86002 200 -complevel 21
    sound dsda:0.28.3 dsda028-map07-rising.dsg -complevel 2
    broken dsda:0.28.3 dsda028-map01.dsg 86002 200 -complevel 21
    sound dsda:0.27.5 dsda027-map07-rising.dsg -complevel 2
    broken dsda:0.27.5 dsda027-map01.dsg 86106 200 -complevel 21
elif [ $releases = 2 ]; then
    # The moving sectors' save, the fifth map object's class byte and the
    # first special's of a MAP01 save, per release (Nugget Doom's map
    # objects are 245 bytes: its class bytes fall elsewhere).
    sound woof:15.3.0 woof15-map07-thinkers-a.dsg
    broken woof:15.3.0 woof15-map01.dsg 34932 9
    broken woof:15.3.0 woof15-map01.dsg 58297 200
    sound woof:14.5.0 woof14-map07-thinkers-a.dsg
    broken woof:14.5.0 woof14-map01.dsg 34936 9
    broken woof:14.5.0 woof14-map01.dsg 58301 200
    sound nugget:5.1.0 nugget-map07-thinkers-a.dsg
    broken nugget:5.1.0 nugget-map01.dsg 35081 9
    broken nugget:5.1.0 nugget-map01.dsg 60426 200
else
    sound woof woof-map01-shots.dsg
    broken woof woof-map01-shots.dsg 34932 9
    broken woof woof-map01-shots.dsg 58297 200
    sound dsda dsda21-map01.dsg -complevel 21
    broken dsda dsda21-map01.dsg 47233 30 -complevel 21
    broken dsda dsda21-map01.dsg 85348 30 -complevel 21
fi

[ $failures = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
