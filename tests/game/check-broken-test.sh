#!/usr/bin/env bash
# --check and the engines agree on broken copies of fresh saves. For each
# engine named (Debian's Chocolate Doom, Crispy Doom, Woof! and DSDA-Doom,
# and the current releases built by build-engines.sh) a MAP01 save it makes
# now is copied with a block deleted in the world, a block deleted in the
# thinkers, the ready or the pending weapon out of range, the shotgun's
# owned value 16777216 (the status bar of most ports draws the weapon's
# number by it, one of two pictures; Woof! 15's and Nugget Doom's test it
# as a flag), a header byte the loader reads changed, bytes appended, and
# where the format has data after its end marker the file cut there (Woof!
# and Nugget Doom: right after the marker and inside the snapshot; Crispy
# Doom: inside its trailer's text).
# Each copy is loaded in its engine and played for a moment, a shot among
# it. --check (with the map's WAD) must say "error" exactly where the
# engine refuses the file or crashes, and no error where the engine loads
# it; a weapon out of range is an error wherever the engine runs on (it
# reads past its weapon table).
# Prints the table: engine, copy, the engine's verdict, --check's.
#
# Usage: check-broken-test.sh [ENGINE[:RELEASE]...] PATH-OF-TALVIRON
#   e.g. check-broken-test.sh woof:15.3.0 build/talviron; no engine named:
#   all twelve, one after the other (CTest runs each on its own).
# The player's record is found by savewalk.py (the independent reader), not
# by talviron: the weapon fields are where the engine's own record has them.
# Exit status: 0 pass, 1 fail, 77 skip (an engine, Xvfb, xdotool or the
# Freedoom WADs are missing; with CI=true that is a failure).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"

engines=()
while [ $# -gt 1 ]; do engines+=("$1"); shift; done
talviron=$1
[ ${#engines[@]} -gt 0 ] || engines=(chocolate crispy woof dsda chocolate:3.1.1 crispy:7.1
    woof:14.5.0 woof:15.3.0 nugget:5.1.0 dsda:0.27.5 dsda:0.28.3 dsda:0.29.4)

needs=(Xvfb xdotool setarch python3 "$GAME_IWAD2") releases=()
for which in "${engines[@]}"; do
    engine=${which%%:*}
    case $engine in chocolate | crispy | woof | dsda | nugget) ;;
        *) echo "FAIL: unknown engine $which"; exit 1 ;; esac
    if [ "$engine" = "$which" ]; then
        case $engine in
            chocolate) needs+=("$GAME_CHOCOLATE_BIN") ;; crispy) needs+=("$GAME_CRISPY_BIN") ;;
            woof) needs+=("$GAME_WOOF_BIN") ;; dsda) needs+=("$GAME_DSDA_BIN") ;;
            *) echo "FAIL: Debian has no $engine here: name a release"; exit 1 ;;
        esac
    else
        id=$engine-${which#*:}
        case $engine in chocolate | crispy | nugget | dsda) id=$engine-doom-${which#*:} ;; esac
        releases+=("$id")
    fi
done
game_require "${needs[@]}"
[ ${#releases[@]} -eq 0 ] || game_require_engines "${releases[@]}"
trap game_env_cleanup EXIT
game_env_init || { echo "FAIL: could not start Xvfb"; exit 1; }
WORK=$GAME_WORK/broken
mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A header byte each loader reads: the version text's last digit (DOOM 1.9:
# "version 10" is another version), a byte inside the WAD list's first path
# (the ports read the list up to its zero byte, then the rest from there).
declare -A header=([chocolate]=34 [crispy]=34 [woof]=60 [nugget]=60 [dsda]=44)

# COPY HOW SAVE WORLD THINKERS READY OWNED HEADER TRAILER: writes the
# broken copy (OWNED: the shotgun's owned value; TRAILER: the first byte
# after the end marker).
breakit() {
    python3 - "$@" <<'PY'
import sys
out, how, src = sys.argv[1:4]
world, thinkers, ready, owned, header, trailer = map(int, sys.argv[4:10])
d = bytearray(open(src, 'rb').read())
if how == 'world-block':
    del d[world + 1000:world + 1100]
elif how == 'thinker-block':
    del d[thinkers + 3000:thinkers + 3100]
elif how == 'ready-weapon':
    d[ready:ready + 4] = (12).to_bytes(4, 'little')
elif how == 'pending-weapon':
    # The pending weapon follows the ready one in every port's record.
    d[ready + 4:ready + 8] = (92).to_bytes(4, 'little')
elif how == 'owned-weapon':
    d[owned:owned + 4] = (1 << 24).to_bytes(4, 'little')
elif how == 'header-byte':
    d[header] = 0
elif how == 'appended':
    d += b'TALVIRON'
elif how == 'cut-at-marker':
    del d[trailer:]
elif how == 'cut-after-marker':
    # Woof! and Nugget Doom: the snapshot's name and 1,000 of its 64,000
    # bytes kept; Crispy Doom: half its trailer's text.
    name = d.rfind(b'_SNAPSHOT\0')
    if name >= 0:
        del d[name + len(b'_SNAPSHOT\0') + 1000:]
    else:
        del d[trailer + (len(d) - trailer) // 2:]
open(out, 'wb').write(d)
PY
}

# After the load: two seconds of play, a shot among them, so that what
# the loaded game reads on its first tics and on firing is read.
play() { sleep 0.8 && _game_fire && sleep 0.4; }

row() { printf '%-16s %-17s %-50s %s\n' "$@"; }
row engine copy "the engine" "--check"

for which in "${engines[@]}"; do
    engine=${which%%:*}
    if [ "$engine" = "$which" ]; then game_use "$engine"; else game_use "$engine" "${which#*:}"; fi
    args=()
    [ "$engine" = dsda ] && args=(-complevel 21)
    save=$WORK/$which-map01.dsg
    if ! game_new_save "$GAME_IWAD2" "$save" "BROKEN" -warp 1 "${args[@]}"; then
        fail "$which made no MAP01 save"; continue
    fi
    note=$("$talviron" --check --wad "$GAME_IWAD2" "$save" | grep 'note: walked with the map')
    world=$(sed -n 's/.*the world is [0-9]* bytes from \([0-9]*\),.*/\1/p' <<<"$note")
    thinkers=$(sed -n 's/.*the thinkers start at \([0-9]*\)$/\1/p' <<<"$note")
    if [ -z "$world" ] || [ -z "$thinkers" ]; then fail "$which: no walk with the map: $note"; continue; fi
    fields=$(python3 "$here/savewalk.py" "$save" --fields)
    ready=$(awk '$1 == "ready" { print $2 }' <<<"$fields")
    owned=$(awk '$1 == "owned.shotgun" { print $2 }' <<<"$fields")
    trailer=$(awk '$1 == "trailer" { print $2 }' <<<"$fields")
    if [ -z "$ready" ] || [ -z "$owned" ] || [ -z "$trailer" ]; then
        fail "$which: savewalk.py finds no weapons or no end marker"; continue
    fi
    hows=(sound world-block thinker-block ready-weapon pending-weapon owned-weapon header-byte
          appended)
    case $engine in
        woof | nugget) hows+=(cut-at-marker cut-after-marker) ;;
        crispy) hows+=(cut-after-marker) ;;
    esac
    for how in "${hows[@]}"; do
        copy=$WORK/$which-$how.dsg
        if [ "$how" = sound ]; then cp "$save" "$copy"; else
            breakit "$copy" "$how" "$save" "$world" "$thinkers" "$ready" "$owned" \
                "${header[$engine]}" "$trailer" ||
                { fail "$which $how: no copy made"; continue; }
        fi
        out=$("$talviron" --check --wad "$GAME_IWAD2" "$copy"); crc=$?
        said=$(grep -m1 -o ': error: .*' <<<"$out" || grep -m1 -o ': warning: .*' <<<"$out")
        said=$(cut -c3-90 <<<"$said")
        [ -n "$said" ] || said=ok
        GAME_AFTER_LOAD=play game_load_verdict "$GAME_IWAD2" "$copy" "$WORK/resaved-$which-$how.dsg" \
            "${args[@]}"
        erc=$GAME_LOAD_STATUS loaded=$GAME_LOADED
        [ "$loaded" = "not run (tools)" ] && fail "$which $how: the engine could not be run"
        case $how in
            # An index the game reads its weapon table with: past the table
            # the game reads other memory, a broken game even where the
            # engine happens to run on. An error whatever the engine does.
            ready-weapon | pending-weapon)
                [ "$erc" = 0 ] && loaded="runs on, past its weapon table"
                row "$which" "$how" "$loaded" "$said"
                [ $crc = 1 ] || fail "$which $how: --check says no error: $out"
                continue ;;
        esac
        row "$which" "$how" "$loaded" "$said"
        if [ "$erc" = 0 ] && [ $crc != 0 ]; then
            fail "$which $how: --check says an error, the engine loads it: $out"
        elif [ "$erc" = 2 ] || [ "$erc" = 3 ]; then
            [ $crc = 1 ] || fail "$which $how: the engine does not load it, --check says no error: $out"
        fi
    done
done

[ $failures = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
