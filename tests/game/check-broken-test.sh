#!/usr/bin/env bash
# --check and the engines agree on broken copies of fresh saves: for each
# format (DOOM 1.9 by Chocolate Doom, Crispy Doom, Woof!, DSDA-Doom 0.25) a
# MAP01 save is copied with a block deleted in the world, a block deleted
# in the thinkers, the ready or the pending weapon out of range, a byte of
# the header changed, bytes appended (and, for Woof!, the file cut after
# its end marker); each copy is loaded in its engine. --check (with the
# map's WAD) must say "error" exactly where the engine refuses the file or
# crashes, and no error where the engine loads it; a weapon out of range is
# an error wherever the engine runs on (it reads past its weapon table).
# Prints the table.
#
# Usage: check-broken-test.sh PATH-OF-TALVIRON
# Exit status: 0 pass, 1 fail, 77 skip (an engine, Xvfb, xdotool or the
# Freedoom WADs are missing; with CI=true that is a failure).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
talviron=$1

game_require "$GAME_CHOCOLATE_BIN" "$GAME_CRISPY_BIN" "$GAME_WOOF_BIN" "$GAME_DSDA_BIN" \
    Xvfb xdotool setarch python3 "$GAME_IWAD2"
game_require_engines chocolate-doom-3.1.1 crispy-doom-7.1 woof-14.5.0 woof-15.3.0 \
    nugget-doom-5.1.0 dsda-doom-0.27.5 dsda-doom-0.28.3 dsda-doom-0.29.4
trap game_env_cleanup EXIT
game_env_init || { echo "FAIL: could not start Xvfb"; exit 1; }
WORK=$GAME_WORK/broken
mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The player's record size per engine: the record starts that much before
# the world.
declare -A stride=([chocolate]=280 [crispy]=280 [woof]=308 [dsda]=792)
declare -A ready=([chocolate]=112 [crispy]=112 [woof]=120 [dsda]=192)
# The current releases' formats, their blocks deleted and bytes appended.
releases=(chocolate:3.1.1 crispy:7.1 woof:14.5.0 woof:15.3.0 nugget:5.1.0 dsda:0.27.5 dsda:0.28.3
          dsda:0.29.4)
# A header byte each loader reads: the version text's last digit (DOOM 1.9),
# a byte of the WAD list's path (the ports).
declare -A header=([chocolate]=34 [crispy]=34 [woof]=60 [dsda]=44)

# COPY HOW SAVE WORLD THINKERS ENGINE: writes the broken copy.
breakit() {
    python3 - "$@" <<'PY'
import sys
out, how, src, world, thinkers, record, ready, header = sys.argv[1:9]
d = bytearray(open(src, 'rb').read())
world, thinkers, record, ready, header = map(int, (world, thinkers, record, ready, header))
if how == 'world-block':
    del d[world + 1000:world + 1100]
elif how == 'thinker-block':
    del d[thinkers + 3000:thinkers + 3100]
elif how == 'ready-weapon':
    d[record + ready:record + ready + 4] = (12).to_bytes(4, 'little')
elif how == 'pending-weapon':
    d[record + ready + 4:record + ready + 8] = (92).to_bytes(4, 'little')
elif how == 'header-byte':
    d[header] = 0
elif how == 'appended':
    d += b'TALVIRON'
elif how == 'cut-after-marker':
    # Woof!: 1,000 bytes of the 64,014 of its snapshot kept.
    del d[len(d) - 63014:]
open(out, 'wb').write(d)
PY
}

# After the load: two seconds of play, a shot among them, so that what
# the loaded game reads on its first tics and on firing is read.
play() { sleep 0.8 && _game_fire && sleep 0.4; }

printf '%-16s %-17s %-28s %s\n' engine copy "--check" "engine"
row() { printf '%-16s %-17s %-28s %s\n' "$@"; }

for which in chocolate crispy woof dsda "${releases[@]}"; do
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
    hows=(sound world-block thinker-block ready-weapon pending-weapon header-byte appended)
    [ "$engine" = woof ] && hows+=(cut-after-marker)
    # The releases: the structure's breaks only (their records' offsets
    # are their layouts').
    [ "$engine" = "$which" ] || hows=(sound world-block thinker-block appended)
    record=$((world - ${stride[$engine]:-0}))
    for how in "${hows[@]}"; do
        copy=$WORK/$which-$how.dsg
        if [ "$how" = sound ]; then cp "$save" "$copy"; else
            breakit "$copy" "$how" "$save" "$world" "$thinkers" "$record" "${ready[$engine]:-0}" \
                "${header[$engine]:-0}"
        fi
        out=$("$talviron" --check --wad "$GAME_IWAD2" "$copy"); crc=$?
        said=$(grep -m1 -o ': error: .*' <<<"$out" || grep -m1 -o ': warning: .*' <<<"$out")
        said=$(cut -c3-28 <<<"$said")
        [ -n "$said" ] || said=ok
        # Status 1 is the tools' (a start-up timeout on a busy machine): once more.
        for _ in 1 2; do
            erc=0
            GAME_AFTER_LOAD=play game_resave "$GAME_IWAD2" "$copy" "$WORK/resaved-$which-$how.dsg" "AGAIN" "${args[@]}" \
                2>"$WORK/err" || erc=$?
            [ $erc = 1 ] || break
        done
        case $erc in
            0) loaded=loads ;;
            2) loaded="refuses or crashes: $(grep -v '^game:' "$WORK/err" | grep . | tail -n1 | cut -c1-44)" ;;
            3) loaded="ignores it (no game to save)" ;;
            *) loaded="not run (tools)"; fail "$which $how: the engine could not be run" ;;
        esac
        case $how in
            # An index the game reads its weapon table with: past the table
            # the game reads other memory, a broken game even where the
            # engine happens to run on. An error whatever the engine does.
            ready-weapon | pending-weapon)
                [ $erc = 0 ] && loaded="$loaded (a broken game: past the weapon table)"
                row "$which" "$how" "$said" "$loaded"
                [ $crc = 1 ] || fail "$which $how: --check says no error: $out"
                continue ;;
        esac
        row "$which" "$how" "$said" "$loaded"
        if [ $erc = 0 ] && [ $crc != 0 ]; then
            fail "$which $how: --check says an error, the engine loads it: $out"
        elif [ $erc = 2 ] || [ $erc = 3 ]; then
            [ $crc = 1 ] || fail "$which $how: the engine does not load it, --check says no error: $out"
        fi
    done
done

[ $failures = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
