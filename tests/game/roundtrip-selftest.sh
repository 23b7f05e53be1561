#!/usr/bin/env bash
# Checks the engine round-trip helpers themselves, on the fixture saves:
# an unmodified save loads and re-saves, a hand-edited field survives the
# engine's load + save, and broken files are reported as rejected.
# Usage: roundtrip-selftest.sh [FIXTURE_DIR]   (default: tests/fixtures)
# Exit status: 0 pass, 1 fail, 77 skip (Chocolate Doom, Xvfb, xdotool or the
# Freedoom WADs missing; with CI=true that fails instead).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
fixtures=${1:-$here/../fixtures}

game_require "$GAME_BIN" Xvfb xdotool setarch od dd "$GAME_IWAD1" "$GAME_IWAD2"

game_env_init
trap game_env_cleanup EXIT
trap 'exit 130' INT TERM HUP
tmp=$GAME_WORK/selftest
mkdir -p "$tmp"
fails=0

# u8 FILE OFFSET: one byte as a decimal number.
u8() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
# put8 FILE OFFSET VALUE: overwrite one byte in place.
put8() {
    # shellcheck disable=SC2059  # the format is the octal escape itself
    printf "\\$(printf '%03o' "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

expect() {
    local what=$1 want=$2 got=$3
    if [ "$want" = "$got" ]; then
        echo "ok   $what"
    else
        echo "FAIL $what: expected $want, got $got"
        fails=$((fails + 1))
    fi
}

# Player 1's health is the 32-bit value at 52 + 32 = 84.
for pair in doom1-e1m1.dsg:"$GAME_IWAD1" doom2-map01.dsg:"$GAME_IWAD2"; do
    f=${pair%%:*} iwad=${pair#*:}
    rc=0; game_resave "$iwad" "$fixtures/$f" "$tmp/$f.same" "TALVIRON SAME" || rc=$?
    expect "$f: unmodified save re-saved" 0 "$rc"

    cp "$fixtures/$f" "$tmp/$f.edit"
    put8 "$tmp/$f.edit" 84 37
    rc=0; game_resave "$iwad" "$tmp/$f.edit" "$tmp/$f.edit.out" "TALVIRON EDIT" || rc=$?
    expect "$f: edited save re-saved" 0 "$rc"
    if [ "$rc" = 0 ]; then
        expect "$f: edited health kept by the engine" 37 "$(u8 "$tmp/$f.edit.out" 84)"
    fi

    # The last byte must be the end marker 0x1d.
    cp "$fixtures/$f" "$tmp/$f.bad"
    put8 "$tmp/$f.bad" $(($(stat -c %s "$tmp/$f.bad") - 1)) 0
    rc=0; game_resave "$iwad" "$tmp/$f.bad" "$tmp/$f.bad.out" "TALVIRON BAD" 2>"$tmp/err" || rc=$?
    expect "$f: broken end marker rejected" 2 "$rc"
    expect "$f: engine says Bad savegame" 1 "$(grep -c '^Bad savegame' "$tmp/err" || true)"
done

if [ $fails != 0 ]; then
    echo "$fails failed"
    exit 1
fi
echo "all passed"
