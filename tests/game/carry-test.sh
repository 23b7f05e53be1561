#!/usr/bin/env bash
# Carrying a game to another engine, proven by the engines: a player's save
# (its values changed by talviron first, so that no fresh game holds them)
# is copied with --copy-player into a fresh save of the same map that the
# target engine makes now; the target engine loads the result and saves it
# again, and tests/game/savewalk.py (an independent reader) finds in that
# re-save everything FROM's player held: health in the record and the body,
# armour and its type, the backpack, every weapon, key, ammunition count
# and maximum, the powers (a timer within the tics that pass between the
# load and the save), the body's x, y, z and angle (--position), and the
# cheat switches where --cheats was given (TO's own, none, where not).
#
#   chocolate-woof   Chocolate Doom's save into Woof! (Debian's 10.5.1)
#   chocolate-dsda   Chocolate Doom's save into DSDA-Doom (Debian's 0.25.6)
#   dsda025-dsda029  a save of Debian's DSDA-Doom 0.25.6 into the current
#                    release, 0.29.4 (its save version 6)
#   woof10-woof15    a save of Debian's Woof! 10.5.1 into the current
#                    release, 15.3.0 (its "Woof 15.0.0" format)
#
# Usage: carry-test.sh [--only CARRY[,CARRY...]] PATH-OF-TALVIRON
# Exit status: 0 pass, 1 fail, 77 skip (an engine, Xvfb, xdotool, python3 or
# the Freedoom WADs missing; with CI=true that fails instead).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
FIXTURES=$here/../fixtures

only=""
if [ "${1:-}" = --only ]; then only=$2; shift 2; fi
talviron=$1

# NAME FROM-FIXTURE COPY-OPTIONS ENGINE [RELEASE] -- [ENGINE OPTIONS]:
# FROM is a committed save the old engine made; the target's fresh save
# and its re-save are made with ENGINE OPTIONS.
CARRIES=(
    "chocolate-woof chocolate-map01-cheats.dsg --cheats woof --"
    "chocolate-dsda chocolate-map01-cheats.dsg - dsda -- -complevel 21"
    "dsda025-dsda029 dsda21-map01-cheats.dsg --cheats dsda 0.29.4 -- -complevel 21"
    "woof10-woof15 woof-map01-cheats.dsg --cheats woof 15.3.0 --"
)

game_require "$GAME_WOOF_BIN" "$GAME_DSDA_BIN" Xvfb xdotool setarch python3 "$GAME_IWAD2"
game_require_engines dsda-doom-0.29.4 woof-15.3.0
trap game_env_cleanup EXIT
game_env_init || { echo "FAIL: could not start Xvfb"; exit 1; }
WORK=$GAME_WORK/carry
mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The values FROM's player is given: none of them a fresh game's or the
# cheats' own, each within the game's maxima; the body a little off the
# start, turned north.
EDITS=(--set health=77 --set armor=143 --set bullets=150 --set shells=33
    --set rockets=44 --set cells=255 --set x=-176 --set y=-144.5 --set angle=90)

# compare FROM RESAVED CHEATS: FROM's player as savewalk.py reads it, field
# by field, against the re-save's; "cheats" compares the cheat switches too,
# "keep" expects the re-save's to be those of TO (the fresh save).
compare() {
    python3 - "$here" "$@" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import savewalk

src, out, cheats, fresh = sys.argv[2:6]
# A timer may move by the tics between the load and the re-save.
SLACK = 700
_, _, a = savewalk.walk(src)
_, _, b = savewalk.walk(out)
_, _, t = savewalk.walk(fresh)
fa, fb = a[0]['fields'], b[0]['fields']
bad = []
for name, (_, value) in fa.items():
    if name in ('ready', 'kills', 'cheats') or name not in fb:
        continue
    got = fb[name][1]
    # A switch is on or off: the computer map of a cheat is -1, of a pickup 1.
    if name == 'powers.allmap':
        ok = (got != 0) == (value != 0)
    elif name.startswith('powers.') and value > 0:
        ok = 0 < got and abs(got - value) <= SLACK
    else:
        ok = got == value
    print('  %-24s %10d %10d  %s' % (name, value, got, 'ok' if ok else 'WRONG'))
    if not ok:
        bad.append(name)
want = fa['cheats'][1] & 7 if cheats == 'cheats' else t[0]['fields']['cheats'][1] & 7
got = fb['cheats'][1] & 7
print('  %-24s %10d %10d  %s' % ('cheats (switches)', want, got, 'ok' if want == got else 'WRONG'))
if want != got:
    bad.append('cheats')
for name in ('health', 'x', 'y', 'z', 'angle'):
    value, got = a[0]['body'][name][1], b[0]['body'][name][1]
    print('  %-24s %10d %10d  %s' % ('body ' + name, value, got, 'ok' if value == got else 'WRONG'))
    if value != got:
        bad.append('body ' + name)
if bad:
    print('  not carried: ' + ' '.join(bad))
    sys.exit(1)
EOF
}

started=$SECONDS
for carry in "${CARRIES[@]}"; do
    read -r name fixture options engine rest <<<"$carry"
    [ -z "$only" ] || [[ ",$only," == *",$name,"* ]] || continue
    release=${rest%%--*}
    release=${release// /}
    read -r -a engine_opts <<<"${rest#*--}"
    copy_opts=(--position)
    [ "$options" = - ] || copy_opts+=("$options")
    echo "== $name: $fixture into ${engine} ${release:-as Debian packages it} ${engine_opts[*]}"

    from=$WORK/$name-from.dsg to=$WORK/$name-to.dsg resaved=$WORK/$name-resaved.dsg
    cp "$FIXTURES/$fixture" "$from"
    "$talviron" "${EDITS[@]}" "$from" >/dev/null || { fail "$name: talviron could not edit $fixture"; continue; }
    game_use "$engine" $release || { fail "$name: no $engine $release"; continue; }
    game_new_save "$GAME_IWAD2" "$to" "CARRY TO" -warp 1 "${engine_opts[@]}" ||
        { fail "$name: $engine made no fresh save"; continue; }
    cp "$to" "$WORK/$name-fresh.dsg"
    if ! "$talviron" --copy-player "$from" "${copy_opts[@]}" "$to" >"$WORK/$name.out" 2>&1; then
        fail "$name: --copy-player refused: $(cat "$WORK/$name.out")"
        continue
    fi
    grep -q '^Health: 100 -> 77$' "$WORK/$name.out" ||
        fail "$name: --copy-player did not print the health's change: $(cat "$WORK/$name.out")"
    "$talviron" --check "$to" >/dev/null || fail "$name: the carried save does not check ok"
    if ! game_resave "$GAME_IWAD2" "$to" "$resaved" "CARRIED" "${engine_opts[@]}"; then
        fail "$name: $engine did not load and re-save the carried save"
        continue
    fi
    echo "  field                          FROM   re-saved"
    cheats=keep
    [[ " ${copy_opts[*]} " == *" --cheats "* ]] && cheats=cheats
    compare "$from" "$resaved" "$cheats" "$WORK/$name-fresh.dsg" || fail "$name: the re-save lost what was carried"
done
echo "carry-test: $((SECONDS - started)) s"

if [ "$failures" -gt 0 ]; then
    echo "FAIL: $failures problem(s)"
    exit 1
fi
echo PASS
