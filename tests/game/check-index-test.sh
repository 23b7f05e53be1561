#!/usr/bin/env bash
# --check and an engine agree on the indices its loader looks up unchecked:
# a fresh MAP01 save of the engine is copied with one index changed (a map
# object's state, type, sprite, frame, player and target, a special's
# sector, the weapon sprite's state), each at the edge of its table and far
# past it, and each copy is loaded in the engine and played for a moment.
#
# --check (with the map's WAD) must say:
#   - error where the index is outside every table the engine could have:
#     negative, past a fixed table, a sector number at or past the map's
#     count, a map object's number past the objects saved;
#   - a warning only, exit 0, past the states or types a port has of its
#     own where a DEHACKED lump may add more (Woof!, Nugget Doom,
#     DSDA-Doom): without one the engine reads other memory (it is seen to
#     crash), with one the index is sound;
#   - a warning for a player's state none of the game's three (the
#     engines play it as alive);
#   - nothing where the loader takes the value as "none" (a weapon sprite's
#     state below 0 in the ports reading it as DOOM 1.9 does) or where it is
#     the table's last entry.
# An error the engine loads with (and runs on, reading other memory) is
# shown as "a broken game"; a sound copy the engine does not load, or one
# --check calls an error, fails. Prints the table.
#
# Usage: check-index-test.sh PATH-OF-TALVIRON ENGINE[:RELEASE]
# Exit status: 0 pass, 1 fail, 77 skip (the engine, Xvfb, xdotool or the
# Freedoom WADs are missing; with CI=true that is a failure).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
talviron=$1
which=$2
engine=${which%%:*}
release=""
[ "$engine" = "$which" ] || release=${which#*:}

case $which in
    chocolate) game_require "$GAME_CHOCOLATE_BIN" ;;
    crispy) game_require "$GAME_CRISPY_BIN" ;;
    *) game_require_engines "$(case $engine in woof) echo "woof-$release" ;;
                               *) echo "$engine-doom-$release" ;; esac)" ;;
esac
game_require Xvfb xdotool setarch python3 "$GAME_IWAD2"
trap game_env_cleanup EXIT
game_env_init || { echo "FAIL: could not start Xvfb"; exit 1; }
WORK=$GAME_WORK/index
mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The engine's family (how its save lists the thinkers, from its loader's
# source), the states it has of its own and whether a DEHACKED lump adds
# more, and where the player record's ready weapon and weapon sprite are.
case $engine in
    chocolate | crispy) family=vanilla ready=112 psprite=244 ;;
    woof) family=woof ready=120 psprite=252 ;;
    nugget) family=nugget ready=120 psprite=252 ;;
    dsda) family=dsda ready=196 psprite=352 ;;
esac
frames=29 players=4 playerstate=4
[ "$engine" = dsda ] && frames=30 players=8 playerstate=8
case $engine in
    chocolate) states=967 extensible=0 ;;
    crispy) states=4000 extensible=0 ;;
    *) states=1076 extensible=1 ;;
esac
# Save version 5 (0.27, 0.28) ends its list at 36, before the buttons.
case $which in dsda:0.27.*) family=dsda5 ready=192 psprite=344 ;; dsda:0.28.*) family=dsda5 ;; esac

game_use "$engine" ${release:+"$release"} || { fail "no $which"; exit 1; }
args=()
[ "$engine" = dsda ] && args=(-complevel 21)
save=$WORK/$engine-map01.dsg
game_new_save "$GAME_IWAD2" "$save" "INDEX" -warp 1 "${args[@]}" || { echo "FAIL: $which made no MAP01 save"; exit 1; }
note=$("$talviron" --check --wad "$GAME_IWAD2" "$save" | grep 'note: walked with the map')
sectors=$(sed -n 's/.*: \([0-9]*\) sectors, .*/\1/p' <<<"$note")
thinkers=$(sed -n 's/.*the thinkers start at \([0-9]*\)$/\1/p' <<<"$note")
readyAt=$(python3 "$here/savewalk.py" "$save" --fields | awk '$1 == "ready" { print $2; exit }')
if [ -z "$sectors" ] || [ -z "$thinkers" ] || [ -z "$readyAt" ]; then
    echo "FAIL: $which: no walk with the map: $note"; exit 1
fi
record=$((readyAt - ready))

# COPY HOW VALUE: the save with one index set to VALUE. The thinkers are
# walked here from the loader's source, apart from talviron's own walk.
breakit() {
    python3 - "$save" "$@" "$family" "$thinkers" "$sectors" "$((record + psprite))" \
        "$((record + playerstate))" <<'PY'
import sys
src, out, how, value, family, start, sectors, psprite, playerstate = sys.argv[1:10]
value, start, sectors, psprite, playerstate = map(int, (value, start, sectors, psprite, playerstate))
d = bytearray(open(src, 'rb').read())
pad = lambda o: (o + 3) & ~3
s32 = lambda o: int.from_bytes(d[o:o + 4], 'little', signed=True)
# Per family: map object class, padded, size, tics, state (width), type,
# target (width), player; the specials: class -> (size, padded, sector at,
# its width); the end of the map objects' list and of the specials'.
if family == 'vanilla':
    mobj = dict(cls=1, padded=True, size=154, tics=96, state=(100, 4), type=88, sprite=36, target=None,
                player=132)
    specials = {0: (48, 1, 16), 1: (40, 1, 16), 2: (42, 1, 20), 3: (56, 1, 12), 4: (36, 1, 12),
                5: (36, 1, 12), 6: (28, 1, 12)}
    end, end2, targets, sw = 0, 7, 0, 4
elif family in ('woof', 'nugget'):
    mobj = dict(cls=1, padded=True, size=224 if family == 'woof' else 245, tics=112, state=(116, 4),
                type=104, sprite=48, target=(144, 4), player=156)
    specials = {0: (80, 1, 28), 1: (60, 1, 28), 2: (60, 1, 32), 3: (72, 1, 24), 4: (48, 1, 24),
                5: (48, 1, 24), 6: (40, 1, 24), 7: (48, 1, 28), 8: (60, 0, None), 9: (60, 0, None),
                10: (40, 1, 24), 12: (36, 1, None), 13: (16, 1, None)}
    end, end2, targets, sw = 0, 11, 4 * sectors, 4
else:
    mobj = dict(cls=0, padded=False, size=464, tics=168, state=(176, 8), type=156, sprite=84,
                target=(208, 8), player=224)
    sizes = [136, 104, 128, 104, 80, 80, 72, 72, 80, 64, 88, 64, 88, 64, 88, 64, 88, 64, 64, 64,
             96, 72, 64, 64, 80, 64, None, 88, 88, 88, 72, 72, 96, 72, 96, 32]
    specials = {c: (size, 0, None) for c, size in enumerate(sizes, 1)}
    specials.update({1: (136, 0, 56), 2: (104, 0, 56), 3: (128, 0, 56), 4: (104, 0, 48),
                     5: (80, 0, 48), 6: (80, 0, 48), 7: (72, 0, 48), 9: (80, 0, 56), 22: (72, 0, 48)})
    end = end2 = 36 if family == 'dsda5' else 37
    targets, sw = None, 8
mobjs, sects = [], []
p = start
while d[p] != end:
    c = d[p]
    if c == mobj['cls']:
        r = pad(p + 1) if mobj['padded'] else p + 1
        mobjs.append(r)
        p = r + mobj['size']
        continue
    size, padded, at = specials[c]
    r = pad(p + 1) if padded else p + 1
    if at is not None:
        sects.append(r + at)
    p = r + size
if targets is not None:
    p += 1 + targets
    while d[p] != end2:
        size, padded, at = specials[d[p]]
        r = pad(p + 1) if padded else p + 1
        if at is not None:
            sects.append(r + at)
        p = r + size
# A map object that is no player and whose state runs out within a second:
# the game follows its state on the first tics.
m = next(r for r in mobjs if s32(r + mobj['player']) == 0 and s32(r + mobj['type']) != 0
         and 0 < s32(r + mobj['tics']) <= 35)
at, width = {'state': mobj['state'], 'type': (mobj['type'], 4), 'sprite': (mobj['sprite'], 4),
             'frame': (mobj['sprite'] + 4, 4), 'player': (mobj['player'], sw),
             'target': mobj['target'],
             'sector': (sects[0] if sects else None, sw), 'psprite': (psprite, sw),
             'playerstate': (playerstate, 4)}[how]
if at is None:
    sys.exit(3)
if how in ('state', 'type', 'sprite', 'frame', 'player', 'target'):
    at += m
d[at:at + width] = value.to_bytes(width, 'little', signed=True)
open(out, 'wb').write(d)
PY
}

# After the load: two seconds of play, a shot among them.
play() { sleep 0.8 && _game_fire && sleep 0.4; }

far=100000000
# HOW VALUE EXPECTED: EXPECTED is --check's word: ok, warning or error.
cases=("sound - ok"
       "state $((states - 1)) ok"
       "state $states $([ $extensible = 1 ] && echo warning || echo error)"
       "state $far $([ $extensible = 1 ] && echo warning || echo error)"
       "state -$far error"
       "type $far $([ $extensible = 1 ] && echo warning || echo error)"
       "type -$far error"
       "sprite $far $([ $extensible = 1 ] && echo warning || echo error)"
       "sprite -$far error"
       # A sprite has at most 29 frames (DSDA-Doom: 30); the bit 0x8000 is
       # full brightness, not the frame's number.
       "frame $frames error"
       "frame 32768 ok"
       # A monster made a player's beyond the engine's players (DSDA-Doom
       # keeps 8); below 0 none in DOOM 1.9's loader, a player in the others.
       "player $((players + 1)) error"
       "player -$far $([ "$family" = vanilla ] && echo ok || echo error)"
       "sector $((sectors - 1)) ok"
       "sector $sectors error"
       "sector $far error"
       "psprite $far $([ $extensible = 1 ] && echo warning || echo error)"
       # DOOM 1.9's loader and Woof!'s take a state of 0 or below as none;
       # DSDA-Doom's copy takes any but 0 as a state.
       "psprite -$far $(case $family in dsda*) echo error ;; *) echo ok ;; esac)")
# The player's state: none of alive, dead, to be reborn; the engines play
# it as alive, a warning.
cases+=("playerstate 3 warning" "playerstate -1 warning")
[ "$family" = vanilla ] || cases+=("target $far error")

row() { printf '%-12s %-8s %-20s %-10s %s\n' "$@"; }
row engine index value "--check" "engine"
for case in "${cases[@]}"; do
    read -r how value expected <<<"$case"
    copy=$WORK/$how$value.dsg
    if [ "$how" = sound ]; then cp "$save" "$copy"; else
        breakit "$copy" "$how" "$value" || { fail "$which $how: no such index in the save"; continue; }
    fi
    out=$("$talviron" --check --wad "$GAME_IWAD2" "$copy"); crc=$?
    if grep -q ': error: ' <<<"$out"; then said=error
    elif grep -q ': warning: ' <<<"$out"; then said=warning
    else said=ok; fi
    GAME_AFTER_LOAD=play game_load_verdict "$GAME_IWAD2" "$copy" "$WORK/resaved.dsg" "${args[@]}"
    erc=$GAME_LOAD_STATUS loaded=$GAME_LOADED
    [ "$loaded" = "not run (tools)" ] && fail "$which $how $value: the engine could not be run"
    [ $erc = 0 ] && [ "$expected" = error ] && loaded="loads a broken game (reads other memory)"
    row "$which" "$how" "$value" "$said" "$loaded"
    [ "$said" = "$expected" ] || fail "$which $how $value: --check says $said, not $expected: $out"
    case $expected in
        error) [ $crc = 1 ] || fail "$which $how $value: exit status $crc with an error" ;;
        *) [ $crc = 0 ] || fail "$which $how $value: exit status $crc without an error" ;;
    esac
    if [ "$expected" = ok ] && [ $erc != 0 ]; then
        fail "$which $how $value: --check finds nothing wrong, the engine does not load it"
    fi
done

[ $failures = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
