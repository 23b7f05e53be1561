#!/usr/bin/env bash
# A save larger than the original game's save buffer (180,224 bytes), made
# fresh by Chocolate Doom: Freedoom 2 MAP12 is over it from its first tic.
#   1. a fresh MAP01 save: talviron --check says ok (exit 0);
#   2. MAP12 with the default vanilla_savegame_limit 1: the engine refuses
#      to save it ("Savegame buffer overrun"), as the check's text says;
#   3. MAP12 with vanilla_savegame_limit 0 in the engine's config: saved;
#      --check reports the buffer-limit problem, and only it (exit 1).
# No large fixture is kept: the file is made here each time.
#
# Usage: buffer-limit-test.sh PATH-OF-TALVIRON
# Exit status: 0 pass, 1 fail, 77 skip (the game, Xvfb, xdotool or the
# Freedoom WADs are missing; with CI=true that is a failure).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
talviron=$1

game_require "$GAME_BIN" Xvfb xdotool setarch "$GAME_IWAD2"
trap game_env_cleanup EXIT
game_env_init || { echo "FAIL: could not start Xvfb"; exit 1; }
WORK=$GAME_WORK/limit
mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
LIMIT=180224

# 1. A normal save.
if game_new_save "$GAME_IWAD2" "$WORK/map01.dsg" "LIMIT" -warp 1; then
    out=$("$talviron" --check "$WORK/map01.dsg"); rc=$?
    if [ $rc != 0 ] || [ "$(tail -n1 <<<"$out")" != "$WORK/map01.dsg: ok (DOOM 1.9)" ] ||
        grep -q -e ': error: ' -e ': warning: ' <<<"$out"; then
        fail "MAP01 ($(stat -c %s "$WORK/map01.dsg") bytes): --check exit $rc: $out"
    else
        echo "MAP01: $(stat -c %s "$WORK/map01.dsg") bytes, --check: ok"
    fi
else
    fail "no MAP01 save"
fi

# 2. The engine's own limit.
if game_new_save "$GAME_IWAD2" "$WORK/refused.dsg" "LIMIT" -warp 12 2>"$WORK/refused.err"; then
    fail "Chocolate Doom saved MAP12 ($(stat -c %s "$WORK/refused.dsg") bytes) with its default limit"
elif grep -q "Savegame buffer overrun" "$WORK/refused.err"; then
    echo "MAP12, vanilla_savegame_limit 1: the engine stops with \"Savegame buffer overrun\""
else
    fail "MAP12 not saved, but not for the buffer:"; cat "$WORK/refused.err"
fi

# 3. Over the limit.
echo "vanilla_savegame_limit 0" >>"$GAME_WORK/home/.local/share/chocolate-doom/chocolate-doom.cfg"
if game_new_save "$GAME_IWAD2" "$WORK/map12.dsg" "LIMIT" -warp 12; then
    size=$(stat -c %s "$WORK/map12.dsg")
    [ "$size" -gt $LIMIT ] || fail "MAP12 is $size bytes, not over $LIMIT"
    # A warning: the game loads it; --strict fails on it.
    "$talviron" --check --wad "$GAME_IWAD2" "$WORK/map12.dsg" >/dev/null ||
        fail "MAP12: --check exit $?, not 0 (a warning only)"
    out=$("$talviron" --check --strict --wad "$GAME_IWAD2" "$WORK/map12.dsg"); rc=$?
    want="$WORK/map12.dsg:$LIMIT: warning: the game is $size bytes, more than the original game's save buffer of 180224 (0x2c000)"
    [ $rc = 1 ] || fail "MAP12: --check --strict exit $rc, not 1"
    [ "$(printf '%s\n' "$out" | grep -c -e ': warning: ' -e ': error: ')" = 1 ] ||
        fail "MAP12: more than the one problem: $out"
    case $out in *"$want"*) ;; *) fail "MAP12: --check said: $out" ;; esac
    json=$("$talviron" --check --json --wad "$GAME_IWAD2" "$WORK/map12.dsg")
    case $json in *'{"offset":180224,"severity":"warning","kind":"buffer-limit"'*) ;; *) fail "MAP12: --check --json said: $json" ;; esac
    echo "MAP12, vanilla_savegame_limit 0: $size bytes, --check: $out"
else
    fail "no MAP12 save with vanilla_savegame_limit 0"
fi

[ $failures -eq 0 ] || exit 1
echo "PASS"
