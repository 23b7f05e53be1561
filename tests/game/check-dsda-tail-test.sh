#!/usr/bin/env bash
# --check and DSDA-Doom agree on what the loader reads between the thinkers'
# lists and the end marker: the sound targets, the blockmap's links, the
# friends' and enemies' lists, the links of sectors and map objects, the
# random-number state, the automap, the port's own values. For each release
# named (Debian's 0.25.6 and the current releases built by
# build-engines.sh) a fresh MAP01 save it makes now is copied with a map
# object's number made too large, a count made huge (a block's links, the
# automap's marks), a byte of that data deleted (in the links, in the
# random-number state, in the last values), and bytes appended; each copy is
# loaded in its engine and played for a moment, a shot among it. --check
# (with the map's WAD) must say "error" exactly where the engine refuses the
# file or crashes, no error where it loads it, and walk a sound save, the
# appended copy and the engine's save after the moment of play to the marker
# exactly.
# Prints the table: release, copy, the engine's verdict, --check's.
#
# Usage: check-dsda-tail-test.sh [dsda[:RELEASE]...] PATH-OF-TALVIRON
#   e.g. check-dsda-tail-test.sh dsda:0.29.4 build/talviron; none named:
#   dsda, dsda:0.27.5, dsda:0.28.3, dsda:0.29.4, one after the other.
# Exit status: 0 pass, 1 fail, 77 skip (an engine, Xvfb, xdotool or the
# Freedoom WADs are missing; with CI=true that is a failure).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"

engines=()
while [ $# -gt 1 ]; do engines+=("$1"); shift; done
talviron=$1
[ ${#engines[@]} -gt 0 ] || engines=(dsda dsda:0.27.5 dsda:0.28.3 dsda:0.29.4)

needs=(Xvfb xdotool setarch python3 "$GAME_IWAD2") releases=()
for which in "${engines[@]}"; do
    case $which in
        dsda) needs+=("$GAME_DSDA_BIN") ;;
        dsda:*) releases+=("dsda-doom-${which#*:}") ;;
        *) echo "FAIL: not a DSDA-Doom release: $which"; exit 1 ;;
    esac
done
game_require "${needs[@]}"
[ ${#releases[@]} -eq 0 ] || game_require_engines "${releases[@]}"
trap game_env_cleanup EXIT
game_env_init || { echo "FAIL: could not start Xvfb"; exit 1; }
WORK=$GAME_WORK/dsda-tail
mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The bytes each release's loader reads after the automap's state and
# before the marker (dsda/save.c): 0.25.6 8, 0.27 and 0.28 its two
# counters and 8 bytes of features, 0.29 five game modifiers before them
# and 16 bytes of features.
declare -A after=([dsda]=8 [dsda:0.27.5]=16 [dsda:0.28.3]=16 [dsda:0.29.4]=44)

# COPY HOW SAVE TAIL SECTORS MARKER AFTER: writes the broken copy (TAIL:
# the first byte after the lists, MARKER: the end marker's place).
breakit() {
    python3 - "$@" <<'PY'
import struct, sys
out, how, src = sys.argv[1:4]
tail, sectors, marker, after = map(int, sys.argv[4:8])
d = bytearray(open(src, 'rb').read())
# A fresh save has no automap marks: the count sits right before the
# values after the automap, and is 0.
marks = marker - after - 4
if struct.unpack_from('<i', d, marks)[0] != 0 or d[marker] != 0xe6:
    sys.exit('no automap state of 0 marks at %d, or no marker at %d' % (marks, marker))
block0 = tail + 8 * sectors  # the first block's count of map objects
if how == 'sound-target':
    d[tail:tail + 8] = (60000).to_bytes(8, 'little')
elif how == 'block-count':
    d[block0:block0 + 4] = (100000000).to_bytes(4, 'little')
elif how == 'marks-count':
    d[marks:marks + 4] = (1000000).to_bytes(4, 'little')
elif how == 'links-byte':
    del d[block0 + (marks - block0) // 2]
elif how == 'rng-byte':
    del d[marks - 4 - 100]
elif how == 'last-byte':
    del d[marker - 1]
elif how == 'appended':
    d += b'TALVIRON'
open(out, 'wb').write(d)
PY
}

play() { sleep 0.8 && _game_fire && sleep 0.4; }
# The sound copy's moment of play also sets two automap marks (the automap
# on, M twice, the automap off), so that the engine's save after it holds
# marks.
play_and_mark() {
    play && _game_key Tab && sleep 0.3 && _game_key m && sleep 0.2 && _game_key m &&
        sleep 0.2 && _game_key Tab && sleep 0.3
}

row() { printf '%-12s %-13s %-44s %s\n' "$@"; }
row release copy "the engine" "--check"

for which in "${engines[@]}"; do
    if [ "$which" = dsda ]; then game_use dsda; else game_use dsda "${which#*:}"; fi
    args=(-complevel 21)
    save=$WORK/$which-map01.dsg
    if ! game_new_save "$GAME_IWAD2" "$save" "TAIL" -warp 1 "${args[@]}"; then
        fail "$which made no MAP01 save"; continue
    fi
    out=$("$talviron" --check --wad "$GAME_IWAD2" "$save")
    sectors=$(sed -n 's/.*note: walked with the map .*: \([0-9]*\) sectors, .*/\1/p' <<<"$out")
    tail=$(sed -n "s/.*note: after the thinkers' lists, from \([0-9]*\): .*/\1/p" <<<"$out")
    marker=$(sed -n 's/.*walked with the map to the end marker at \([0-9]*\)$/\1/p' <<<"$out")
    size=$(stat -c %s "$save")
    if [ -z "$sectors" ] || [ -z "$tail" ] || [ -z "$marker" ]; then
        fail "$which: the data after the thinkers is not walked: $out"; continue
    fi
    # DSDA-Doom writes the marker last: the walk must end on the file's last byte.
    [ "$marker" = $((size - 1)) ] || fail "$which: the walk ends at $marker, the file at $size"
    for how in sound sound-target block-count marks-count links-byte rng-byte last-byte appended; do
        copy=$WORK/$which-$how.dsg
        if [ "$how" = sound ]; then cp "$save" "$copy"; else
            breakit "$copy" "$how" "$save" "$tail" "$sectors" "$marker" "${after[$which]}" ||
                { fail "$which $how: no copy made"; continue; }
        fi
        out=$("$talviron" --check --wad "$GAME_IWAD2" "$copy"); crc=$?
        said=$(grep -m1 -o ': error: .*' <<<"$out" || grep -m1 -o ': warning: .*' <<<"$out")
        said=$(cut -c3-80 <<<"$said")
        [ -n "$said" ] || said=ok
        case $how in
            sound | appended)
                grep -q "walked with the map to the end marker at $marker\$" <<<"$out" ||
                    fail "$which $how: the walk does not reach the marker at $marker: $out" ;;
        esac
        after=play
        [ "$how" = sound ] && after=play_and_mark
        GAME_AFTER_LOAD=$after game_load_verdict "$GAME_IWAD2" "$copy" \
            "$WORK/resaved-$which-$how.dsg" "${args[@]}"
        erc=$GAME_LOAD_STATUS loaded=$GAME_LOADED
        [ "$loaded" = "not run (tools)" ] && fail "$which $how: the engine could not be run"
        row "$which" "$how" "$loaded" "$said"
        # The engine's own save after the moment of play, with its two
        # automap marks (read here from the end: the count before the last
        # values), walks to its marker too.
        if [ "$how" = sound ] && [ "$erc" = 0 ]; then
            resaved=$WORK/resaved-$which-$how.dsg
            last=$(($(stat -c %s "$resaved") - 1))
            marks=$(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read()
print(next((k for k in range(64) if struct.unpack_from("<i", d, len(d) - 1 - int(sys.argv[2]) - 4 - 8 * k)[0] == k), "none"))' \
                "$resaved" "${after[$which]}")
            echo "$which: the save after play holds $marks automap marks"
            [ "$marks" = 2 ] || fail "$which: the save after play holds $marks automap marks, not 2"
            out=$("$talviron" --check --strict --wad "$GAME_IWAD2" "$resaved") &&
                grep -q "walked with the map to the end marker at $last\$" <<<"$out" ||
                fail "$which: its save after play does not walk to its marker at $last: $out"
        fi
        if [ "$erc" = 0 ] && [ $crc != 0 ]; then
            fail "$which $how: --check says an error, the engine loads it: $out"
        elif [ "$erc" = 2 ] || [ "$erc" = 3 ]; then
            [ $crc = 1 ] || fail "$which $how: the engine does not load it, --check says no error: $out"
        fi
    done
done

[ $failures = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
