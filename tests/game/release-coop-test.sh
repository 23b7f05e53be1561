#!/usr/bin/env bash
# A two-player netgame of a current release (Woof! 15.3.0, 14.5.0, Nugget
# Doom 5.1.0), made by the engine now (game_net_save: a private server and
# a second engine joined over 127.0.0.1): talviron shows both players and P
# visits the second (the full screen in tmux), the scripting options edit
# player 2 (health 150, armour 120, shells 40, god mode), and the file is
# loaded in a new two-player netgame of the same engine and saved again
# (game_net_resave: one engine alone keeps only player 1).  The re-save,
# read by tests/game/savewalk.py, holds player 2's edits, their body's
# health included, and player 1's record as it was; talviron's copy differs
# from the engine's save only in player 2's edited fields and body health.
#
# Usage: release-coop-test.sh ENGINE:RELEASE PATH-OF-TALVIRON
#   (e.g. woof:15.3.0, woof:14.5.0, nugget:5.1.0)
# Exit status: 0 pass, 1 fail, 77 skip (an engine or a tool missing; with
# CI=true that fails instead).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
SAVEWALK=$here/savewalk.py

[ $# -eq 2 ] || { echo "usage: $0 ENGINE:RELEASE TALVIRON" >&2; exit 64; }
engine=$1
shift
id=${engine/:/-}
case $engine in nugget:*) id=nugget-doom-${engine#*:} ;; esac
game_require Xvfb xdotool setarch tmux python3 "$GAME_IWAD2"
game_require_engines "$id"

# shellcheck source=SCRIPTDIR/../terminal/lib.sh
. "$here/../terminal/lib.sh"
tt_init "$@"
cleanup() { tt_cleanup; game_env_cleanup; }
trap cleanup EXIT
game_env_init || fail "could not start Xvfb"
game_use "$engine" || fail "no $engine"
W=$GAME_WORK/coop
mkdir -p "$W"

game_net_save "$GAME_IWAD2" "$W/base.dsg" "TALVIRON COOP" -warp 1 || fail "$engine made no netgame save"

# field FILE PLAYER NAME: the value savewalk.py reads.
field() {
    python3 "$SAVEWALK" "$1" --fields --player "$2" | awk -v n="$3" '$1 == n { print $4 }'
}
[ "$(field "$W/base.dsg" 2 health)" = 100 ] || fail "no player 2 at health 100 in the netgame save"

# The full screen: both players, P to the second.
cp "$W/base.dsg" "$W/edited.dsg"
start_session -x 80 -y 50 -- "$TT_BIN" "$W/edited.dsg"
wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
expect "'Player: 1 of 2' on row 8" row_at 8 47 "Player: 1 of 2"
[ -z "$(row 46)" ] || fail "row 46 says: $(row 46)"
send P
wait_until "'Player: 2 of 2' and health 100 after P" \
    eval 'row_at 8 47 "Player: 2 of 2" && row_at 4 0 "    Health          : 100 "'
send q
wait_for_exit
[ "$TT_STATUS" = 0 ] || fail "talviron's exit status $TT_STATUS after q"

"$TT_BIN" --set health=150 --set armor=120 --set shells=40 --set god-mode=y --player 2 \
    "$W/edited.dsg" || fail "--set on player 2: exit status $?"

# Only player 2's fields changed.
changed=$(python3 "$SAVEWALK" "$W/edited.dsg" --changed-from "$W/base.dsg")
outside=$(python3 - "$SAVEWALK" "$W/base.dsg" "$W/edited.dsg" <<'PY'
import sys, os
sys.path.insert(0, os.path.dirname(sys.argv[1]))
import savewalk
a = open(sys.argv[2], 'rb').read()
b = open(sys.argv[3], 'rb').read()
d, info, players = savewalk.walk(sys.argv[2])
p2 = [p for p in players if p['index'] == 1][0]
allowed = set()
for name in ('health', 'armor', 'armortype', 'ammo.shell', 'maxammo.shell', 'cheats'):
    o = p2['fields'][name][0]
    allowed.update(range(o, o + 4))
allowed.update(range(p2['body']['health'][0], p2['body']['health'][0] + 4))
bad = [i for i in range(min(len(a), len(b))) if a[i] != b[i] and i not in allowed]
print(len(a) - len(b), ' '.join(map(str, bad[:8])))
PY
)
[ "$outside" = "0 " ] || fail "bytes changed outside player 2's edited fields (size change, offsets): $outside; savewalk: $changed"

rc=0
game_net_resave "$GAME_IWAD2" "$W/edited.dsg" "$W/resave.dsg" "TALVIRON CHECK" || rc=$?
[ $rc = 0 ] || fail "$engine did not re-save the edited netgame (status $rc)"

fails=0
printf '  %-18s %8s %8s %8s\n' field before written re-saved
for want in "2 health 150" "2 body.health 150" "2 armor 120" "2 ammo.shell 40" "1 health 100"; do
    read -r p name value <<<"$want"
    b=$(field "$W/base.dsg" "$p" "$name") e=$(field "$W/edited.dsg" "$p" "$name")
    r=$(field "$W/resave.dsg" "$p" "$name")
    printf '  %-18s %8s %8s %8s\n' "player $p $name" "$b" "$e" "$r"
    if [ "$e" != "$value" ] || [ "$r" != "$value" ]; then
        echo "  FAIL: player $p's $name should be $value"; fails=$((fails + 1))
    fi
done
cheats=$(field "$W/resave.dsg" 2 cheats)
(( (cheats & 2) == 2 )) || { echo "  FAIL: player 2's god mode gone (cheats $cheats)"; fails=$((fails + 1)); }
[ $fails = 0 ] || fail "$fails value(s) not kept by $engine"
echo "PASS: $engine kept player 2's edits through its own netgame load and re-save"
