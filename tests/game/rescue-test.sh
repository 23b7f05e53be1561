#!/usr/bin/env bash
# The rescue of a stuck save, proven by the real game: a fresh save of each
# map, its body moved by talviron into a wall (centred on a one-sided
# linedef; for Woof!, which frees bodies from walls, into a closed door), is stuck - loaded and held forward for a second, the game's
# re-save has it where it was put.  The same file rescued with
# --set position=start, loaded and held forward, has the body moved away
# from the start and alive.  Chocolate Doom and Woof!, Freedoom 2 MAP01,
# MAP02, MAP03 and MAP07.
#
# MAP07 has a floor that moves between the map's start and the save: the
# player starts in a pit (sector 55, floor -128 in the WAD) and the switch
# right in front raises it to 0; the save is made after it rose
# (game_lift_save).  The rescue must put the body on the floor as the save
# has it, 0, not the WAD's -128: talviron's z and floorz, read back by
# savewalk.py, are 0.  Woof! keeps the body's floorz from the save, so there
# the WAD's height would leave the body under the risen floor, stuck: the
# rescued file with z and floorz set to -128 (what a rescue by the WAD would
# write) is loaded and held forward too, and must stay where it is, while
# talviron's walks away.  (Chocolate Doom takes floorz from the sector when
# it loads a save and lifts a body below it: there only talviron's own
# writes show the save's height was taken.)
#
# Usage: rescue-test.sh PATH-OF-TALVIRON
# Exit status: 0 pass, 1 fail, 77 skip (the game, Xvfb, xdotool or the
# Freedoom WADs are missing).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
talviron=$1

game_require "$GAME_BIN" "$GAME_WOOF_BIN" Xvfb xdotool setarch python3 "$GAME_IWAD2"
trap game_env_cleanup EXIT
game_env_init || { echo "FAIL: could not start Xvfb"; exit 1; }
WORK=$GAME_WORK/rescue
mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# position FILE: "x y" of player 1's body, as talviron prints it.
position() { "$talviron" --print "$1" | sed -n 's/^Position: x \([^,]*\), y \([^,]*\),.*/\1 \2/p'; }
health() { "$talviron" --print "$1" | sed -n 's/^Health *: *//p'; }

# hold SECONDS KEY: the key held down in the game window (a key pressed and
# released between two tics is not seen).
hold() {
    _game_window || return 1
    DISPLAY=$GAME_DISPLAY xdotool keydown --window "$GAME_WIN" "$2"
    sleep "$1"
    DISPLAY=$GAME_DISPLAY xdotool keyup --window "$GAME_WIN" "$2"
}

# walk_resave IN OUT: loads IN, holds forward for a second, saves to OUT.
walk_resave() {
    local save n0 n1 rc=0
    n0=$(game_save_name 0) n1=$(game_save_name 1)
    save=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    cp "$1" "$save/$n0"
    game_launch "$GAME_IWAD2" "$save" -loadgame 0 || return 1
    if game_wait_window; then
        sleep "$GAME_KEY_SETTLE"
        hold 1 Up || rc=1
        [ $rc -ne 0 ] || { game_save_slot 1 "WALKED" && game_wait_file "$save/$n1"; } || rc=1
    else
        rc=1
    fi
    game_stop || true
    [ $rc -eq 0 ] && cp "$save/$n1" "$2"
    [ $rc -eq 0 ] || { game_err "$GAME_ENGINE did not re-save $1:"; game_errors >&2; }
    return $rc
}

for engine in ${RESCUE_ENGINES:-chocolate woof}; do
    game_use "$engine"
    for map in 1 2 3 7; do
        name=$engine-map0$map
        fresh=$WORK/$name.dsg stuck=$WORK/$name-stuck.dsg rescued=$WORK/$name-rescued.dsg
        if [ "$map" = 7 ]; then
            game_lift_save "$GAME_IWAD2" "$fresh" "RESCUE" 55 0 -warp 7 || { fail "$name: no save with the pit risen"; continue; }
            read -r wadfloor _ < <(python3 "$here/wallpoint.py" "$GAME_IWAD2" MAP07 sector 55)
            [ "$wadfloor" = -128 ] || { fail "$name: the WAD's floor of sector 55 is $wadfloor, not -128"; continue; }
        else
            game_new_save "$GAME_IWAD2" "$fresh" "RESCUE" -warp "$map" || { fail "$name: no fresh save"; continue; }
        fi
        read -r sx sy < <(position "$fresh")
        # Woof! (MBF) lets a body walk out of a wall: its stuck body is in a
        # closed door instead.
        where=""; [ "$engine" = woof ] && where=door
        read -r wx wy < <(python3 "$here/wallpoint.py" "$GAME_IWAD2" "MAP0$map" "$sx" "$sy" $where)
        cp "$fresh" "$stuck"
        "$talviron" --set "x=$wx" --set "y=$wy" "$stuck" >/dev/null || { fail "$name: --set x y"; continue; }
        read -r px py < <(position "$stuck")
        walk_resave "$stuck" "$WORK/$name-stuck-walked.dsg" || { fail "$name: stuck save not re-saved"; continue; }
        read -r ax ay < <(position "$WORK/$name-stuck-walked.dsg")
        if [ "$ax $ay" != "$px $py" ]; then
            # Woof!'s own unsticking can free a body at a door's edge (seen
            # on MAP01): there only the rescue is proven.
            if [ "$engine" = woof ]; then
                echo "note: $name: Woof! let the body at ($px, $py) walk to ($ax, $ay)"
            else
                fail "$name: the body in the wall at ($px, $py) moved to ($ax, $ay): not stuck"
            fi
        fi
        # No --wad: Woof! names its WADs in the save; a Chocolate save names
        # none, so it goes in a folder named after its IWAD, as the game
        # keeps its saves.
        if [ "$engine" = chocolate ]; then
            mkdir -p "$WORK/savegames/freedoom2.wad"
            rescued=$WORK/savegames/freedoom2.wad/$name-rescued.dsg
        fi
        cp "$stuck" "$rescued"
        "$talviron" --set position=start "$rescued" >/dev/null || { fail "$name: --set position=start"; continue; }
        read -r rx ry < <(position "$rescued")
        [ "$rx $ry" = "$sx $sy" ] || fail "$name: rescued to ($rx, $ry), not the start ($sx, $sy)"
        lift=""
        if [ "$map" = 7 ]; then
            # x y z floorz of the rescued body: on the risen floor.
            read -r _ _ rz rf < <(python3 "$here/savewalk.py" "$rescued" --body)
            [ "$rz $rf" = "0 0" ] || fail "$name: rescued z $rz, floorz $rf: not the save's floor 0 (the WAD's: $wadfloor)"
            lift="; on the risen floor z $rz (WAD $wadfloor)"
            if [ "$engine" = woof ]; then
                python3 "$here/savewalk.py" "$rescued" --set-body "$WORK/$name-wad-floor.dsg" \
                    "z=$wadfloor" "floorz=$wadfloor"
                if walk_resave "$WORK/$name-wad-floor.dsg" "$WORK/$name-wad-floor-walked.dsg"; then
                    read -r cx cy cz _ < <(python3 "$here/savewalk.py" "$WORK/$name-wad-floor-walked.dsg" --body)
                    [ "$cx $cy" = "$sx $sy" ] || fail "$name: at the WAD's floor $wadfloor the body walked to ($cx, $cy): the height did not matter"
                    lift="$lift; at the WAD's floor stays ($cx, $cy) z $cz"
                else
                    fail "$name: the body at the WAD's floor not re-saved"
                fi
            fi
        fi
        walk_resave "$rescued" "$WORK/$name-rescued-walked.dsg" || { fail "$name: rescued save not re-saved"; continue; }
        read -r bx by < <(position "$WORK/$name-rescued-walked.dsg")
        h=$(health "$WORK/$name-rescued-walked.dsg")
        if [ "$bx $by" = "$sx $sy" ]; then fail "$name: rescued body did not move from the start ($sx, $sy)"; fi
        case $h in ''|-*|0|0\ *) fail "$name: rescued player not alive (health $h)" ;; esac
        echo "$name: start ($sx, $sy); in the wall ($px, $py) stays ($ax, $ay); rescued walks to ($bx, $by), health $h$lift"
    done
done
[ $failures -eq 0 ] || exit 1
echo "PASS"
