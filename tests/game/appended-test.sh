#!/usr/bin/env bash
# Chocolate Doom loads a DOOM 1.9 save with bytes after its end marker (its
# loader reads nothing there). Such a copy of a fixture, the bytes a copy of
# the player's map object and another 0x1d, is edited with
# --set health=150: the record and the body change, the bytes after the
# marker are kept, and the engine loads the copy and re-saves it with 150 in
# both (read back by savewalk.py).
#
# Usage: appended-test.sh PATH-OF-TALVIRON [FIXTURE_DIR]
# Exit status: 0 pass, 1 fail, 77 skip (the game, Xvfb, xdotool, python3 or
# the Freedoom WADs missing; with CI=true that is a failure).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
talviron=$1
fixtures=${2:-$here/../fixtures}

game_require "$GAME_BIN" Xvfb xdotool setarch python3 cmp "$GAME_IWAD2"
trap game_env_cleanup EXIT
game_env_init || { echo "FAIL: could not start Xvfb"; exit 1; }
work=$GAME_WORK/appended
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# doom2-map01.dsg: the end marker at 42729, player 1's body's health at
# 26288 (tests/fixtures/README.md). The copy of the body (class byte, pad,
# 154 bytes) starts on a multiple of four, as the game places one.
marker=42729
python3 - "$fixtures/doom2-map01.dsg" "$work/edited.dsg" "$work/after" <<'EOF'
import sys
d = open(sys.argv[1], 'rb').read()
body = 26288 - 108
after = b'XX' + d[body - 4:body + 154] + b'\x1d'
open(sys.argv[2], 'wb').write(d + after)
open(sys.argv[3], 'wb').write(after)
EOF
out=$("$talviron" --set health=150 "$work/edited.dsg" 2>&1) || fail "--set health=150: exit $?: $out"
grep -q "not found" <<<"$out" && fail "--set health=150: $out"
tail -c +$((marker + 2)) "$work/edited.dsg" | cmp -s - "$work/after" ||
    fail "the bytes after the end marker changed"

if game_resave "$GAME_IWAD2" "$work/edited.dsg" "$work/resaved.dsg" "APPENDED"; then
    got=$(python3 "$here/savewalk.py" "$work/resaved.dsg" --get-health)
    if [ "$got" = "150 150" ]; then
        echo "ok: Chocolate Doom loaded the edited copy; its re-save has health 150 in the record and the body"
    else
        fail "the re-save's health (record body): $got, not 150 150"
    fi
else
    fail "Chocolate Doom did not load and re-save the edited copy"
fi

[ $failures = 0 ] || exit 1
echo "all passed"
