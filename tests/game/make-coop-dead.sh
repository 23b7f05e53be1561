#!/usr/bin/env bash
# A two-player co-op save in which player 2 is dead, made by the engine:
#   1. a fresh two-player netgame of Freedoom 1 E1M1 (game_net_save);
#   2. talviron gives player 2 health 1 and moves its body over the nukage
#      of sector 18 (special 7, floor -168; the point is 172 units from
#      the nearest linedef), X Y below;
#   3. both engines load that file in a new netgame; the load puts the
#      body on the floor of its sector, so it falls onto the nukage, and
#      the first damage kills it;
#   4. player 1 saves (slot 1; again 3 s later while player 2 still
#      lives, three rounds at most): OUTFILE.
# Checked with savewalk.py: player 2's body health negative, the record's 0,
# playerstate 1 (dead); player 1 alive.  Not reproducible (a netgame runs on
# while the keys are typed).
#
# Usage: make-coop-dead.sh [chocolate|crispy] OUTFILE TALVIRON
# Exit status 0 made and checked, 1 not.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"

engine=chocolate
case ${1:-} in chocolate|crispy) engine=$1; shift ;; esac
if [ $# -ne 2 ]; then
    echo "usage: $0 [chocolate|crispy] OUTFILE TALVIRON" >&2
    exit 64
fi
out=$1 talviron=$2
X=1584 Y=832

game_use "$engine" || exit 1
trap game_env_cleanup EXIT
game_env_init || { echo "FAIL: could not start Xvfb"; exit 1; }
work=$GAME_WORK/dead
mkdir -p "$work"

# fields FILE PLAYER: "RECORD-HEALTH PLAYERSTATE BODY-HEALTH LEVELTIME" by savewalk.py.
fields() {
    python3 - "$here" "$1" "$2" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import savewalk as w
d = open(sys.argv[2], 'rb').read()
info = w.parse(d)
n = int(sys.argv[3])
rec = dict(info['records'])[n - 1]
body = w.find_bodies(d, info, n)[-1][0]
print(w.s32(d, rec + 32), w.s32(d, rec + 4), w.s32(d, body + w.MOBJ['vanilla']['health']), info['leveltime'])
EOF
}

game_net_save "$GAME_IWAD1" "$work/base.dsg" "TALVIRON COOP" -warp 1 1 ||
    { echo "FAIL: no netgame save"; exit 1; }
cp "$work/base.dsg" "$work/staged.dsg"
if ! "$talviron" --set health=1 --player 2 "$work/staged.dsg" ||
    ! "$talviron" --set "x=$X" --set "y=$Y" --player 2 "$work/staged.dsg"; then
    echo "FAIL: talviron could not stage player 2"; exit 1
fi

s1=$(mktemp -d "$GAME_WORK/save.XXXXXX")
s2=$(mktemp -d "$GAME_WORK/save.XXXXXX")
cp "$work/staged.dsg" "$s1/doomsav0.dsg"
cp "$work/staged.dsg" "$s2/doomsav0.dsg"
port=$((20000 + RANDOM % 20000))
game_launch "$GAME_IWAD1" "$s1" -privateserver -nodes 2 -port "$port" -loadgame 0 ||
    { echo "FAIL: the server did not start"; exit 1; }
GAME_PEER_PID=$GAME_PID GAME_PEER_WRAP_PID=$GAME_WRAP_PID srun=$GAME_RUN
game_launch "$GAME_IWAD1" "$s2" -connect "127.0.0.1:$port" ||
    { echo "FAIL: the client did not start"; exit 1; }
crun=$GAME_RUN
rc=0
game_wait_window || rc=1
cpid=$GAME_PID
# Keys go to player 1, the server's engine; the client's pid stays in cpid.
GAME_PID=$GAME_PEER_PID GAME_WRAP_PID=$GAME_PEER_WRAP_PID GAME_RUN=$srun
GAME_PEER_PID=$cpid GAME_PEER_WRAP_PID=$GAME_WRAP_PID
[ $rc = 0 ] && game_wait_window || rc=1

# save_to: player 1 saves to slot 1 (the menu's cursor stays on the slot
# last saved, so always slot 1, emptied first).  F2 before the level is up
# is ignored (the typed keys then go to the game), so ask up to five times.
save_to() {
    local _try r=3
    rm -f "$s1/doomsav1.dsg" "$s2/doomsav1.dsg"
    for _try in 1 2 3 4 5; do
        r=0
        game_save_slot "$1" "TALVIRON DEAD" && GAME_T_SAVE=4 game_wait_file "$s1/doomsav1.dsg" || r=$?
        [ $r = 3 ] || break
        sleep 1
    done
    return $r
}

# The load puts the body on the floor of the sector it is in (the game sets
# floorz from the map), so it falls onto the nukage at once; the fall
# (about 18 tics) and the next damage tic (every 32) take well under 3 s.
# A save made sooner shows player 2 alive: then wait and save again.
if [ $rc = 0 ]; then
    sleep 1.5
    downs=1
    for round in 1 2 3; do
        save_to $downs || { rc=1; break; }
        downs=0
        read -r r2 st2 b2 lt < <(fields "$s1/doomsav1.dsg" 2)
        echo "round $round: leveltime $lt, player 2 record $r2, playerstate $st2, body $b2"
        [ "$st2" = 1 ] && break
        sleep 3
    done
    # The client writes its copy too: bounded wait for it.
    for i in $(seq 1 20); do [ -s "$s2/doomsav1.dsg" ] && break; sleep 0.1; done
fi
game_stop || true
_game_stop_peer
if [ $rc != 0 ]; then
    echo "server said:"; game_errors
    GAME_RUN=$crun; echo "client said:"; game_errors
    echo "FAIL: the netgame did not save"
    exit 1
fi

read -r r2 st2 b2 lt < <(fields "$s1/doomsav1.dsg" 2)
read -r p1 _ q1 _ < <(fields "$s1/doomsav1.dsg" 1)
echo "player 2: record $r2, playerstate $st2, body $b2; player 1: record $p1, body $q1"
if cmp -s "$s1/doomsav1.dsg" "$s2/doomsav1.dsg"; then
    echo "the client wrote the same file"
else
    echo "note: the client's copy differs from the server's at $(cmp "$s1/doomsav1.dsg" "$s2/doomsav1.dsg" | sed 's/.*byte //')"
fi
if [ "$r2" = 0 ] && [ "$st2" = 1 ] && [ "$b2" -lt 0 ] && [ "$p1" -gt 0 ]; then
    cp "$s1/doomsav1.dsg" "$out"
    echo "PASS: $out"
    exit 0
fi
echo "FAIL: player 2 is not dead in the save"
exit 1
