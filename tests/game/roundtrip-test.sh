#!/usr/bin/env bash
# The real game as the client of TALVIRON's edits.  Makes fresh savegames
# with Chocolate Doom (Freedoom 1 E1M1, Freedoom 2 MAP01), edits copies with
# the real talviron in a real terminal (tmux), loads each edited file in the
# game, saves it again and checks that every edited field - the player's
# body's health included - has the edited value in the game's own re-save.
# The two-player case: player 2 of the coop fixture, edited through P, must
# change exactly the bytes of record 2 and of player 2's body, and must come
# back from a two-engine netgame load + re-save.
#
# Usage: roundtrip-test.sh PATH-OF-TALVIRON
# Exit status: 0 pass, 1 fail, 77 skip (the game, Xvfb, xdotool, tmux or the
# Freedoom WADs are missing; with CI=true that fails instead).  GAME_KEEP_WORK=1 / TT_KEEP=1 keep the scratch
# directories (engine logs, savegames) for a look afterwards.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"

game_require "$GAME_BIN" Xvfb xdotool setarch tmux od awk cmp "$GAME_IWAD1" "$GAME_IWAD2"

# shellcheck source=SCRIPTDIR/../terminal/lib.sh
. "$here/../terminal/lib.sh"
tt_init "$@"             # cd's into the tmux scratch dir; fail() exits 1
FIXTURES=$here/../fixtures
cleanup() { tt_cleanup; game_env_cleanup; }
trap cleanup EXIT
game_env_init || fail "could not start Xvfb"
WORK=$GAME_WORK/roundtrip
mkdir -p "$WORK"
started=$SECONDS

# Savegame bytes.

REC=52          # the first player's record
REC_LEN=280
POWER=16777215  # what a "yes" on a timed power writes: the largest 3-byte count
# The level keeps running a little between the load and the re-save (and a
# netgame does not pause in the menu): timers may move by this many tics.
TIMER_SLACK=700

u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
u8() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
# at_least FILE OFFSET COUNT: what an ammunition edit leaves in the maximum
# at OFFSET, which it raises to COUNT and never lowers.
at_least() { local old; old=$(u32 "$1" "$2"); echo $(( $3 > old ? $3 : old )); }

# body_health FILE PLAYER(1-based): "OFFSET VALUE" of the health of each map
# object that is player PLAYER's body - type 0 (a player) at +88, player
# field PLAYER at +132 - and whose thinker chain (class byte 1, padding to
# 4, 154 bytes) runs on through the records of moving doors, floors and
# lights (class 0-6, ended by 7) to the end marker 0x1d.  Found
# independently of talviron, so it can judge talviron's own search.
body_health() {
    local present records
    present=$(( $(u8 "$1" 43) + $(u8 "$1" 44) + $(u8 "$1" 45) + $(u8 "$1" 46) ))
    records=$(( REC + REC_LEN * (present > 0 ? present : 1) ))
    od -An -v -tu1 "$1" | awk -v want="$2" -v from="$records" '
        { for (i = 1; i <= NF; i++) b[n++] = $i }
        function u32(at) { return b[at] + 256 * b[at+1] + 65536 * b[at+2] + 16777216 * b[at+3] }
        function pad(at) { return at + (4 - at % 4) % 4 }
        function chain_ends(at) {
            while (at < n && b[at] == 1) at = pad(at + 1) + 154
            if (at >= n || b[at] != 0) return 0
            for (at++; at < n && b[at] <= 6; ) at = pad(at + 1) + size[b[at]]
            return at == n - 2 && b[at] == 7 && b[n - 1] == 29
        }
        END {
            split("48 40 42 56 36 36 28", s, " ")
            for (k = 1; k <= 7; k++) size[k - 1] = s[k]
            for (m = pad(from); m + 154 < n; m += 4) {
                if (u32(m + 88) != 0 || u32(m + 132) != want) continue
                for (t = m - 1; t >= m - 4 && b[t] == 0; t--) ;
                if (t >= m - 4 && b[t] == 1 && chain_ends(t)) print m + 108, u32(m + 108)
            }
        }'
}

# body_at FILE PLAYER: the body's health offset; fails unless exactly one.
body_at() {
    local found
    found=$(body_health "$1" "$2")
    if [ -z "$found" ] || [ "$(wc -l <<<"$found")" != 1 ]; then
        fail "player $2's body in $(basename "$1"): found '${found//$'\n'/; }', not exactly one"
    fi
    echo "${found%% *}"
}

# The terminal.

# The field menu's stops in the 1.9 layout, top to bottom.
STOPS=(4 5 8 9 10 11 12 13 14 15 17 18 19 20 23 24 25 26 27 28 31 32 33 34 35 36 39 40 41 44)
AT=0   # index in STOPS of the menu's marker

# The value shown on ROW: from column 22 to the first double blank.
value_of() { local r; r=$(row "$1"); r=${r:22}; printf '%s' "${r%%  *}"; }
value_is() { [ "$(value_of "$1")" = "$2" ]; }

prompt_for() {
    case $1 in
        4|5|17|18|19|20) echo "(0-16777215):" ;;
        44) echo "(0-4):" ;;
        *) echo "(Y/N):" ;;
    esac
}

# open_editor FILE: talviron on FILE, in a fresh 80x50 pane.
open_editor() {
    tt_tmux kill-session -t "$TT_SESSION" >/dev/null 2>&1
    start_session -x 80 -y 50 -- "$TT_BIN" "$1"
    wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
}

open_menu() {
    send C
    wait_until "field menu, marker on the health row" \
        eval 'row_is 48 "$HELP_ROW" && row_at 4 0 ">>"'
    AT=0
}

# goto_row ROW: the marker moved to ROW with Down/Up.
goto_row() {
    local i to=-1 keys=()
    for i in "${!STOPS[@]}"; do [ "${STOPS[$i]}" = "$1" ] && to=$i; done
    [ "$to" -ge 0 ] || fail "row $1 is not a menu stop"
    for (( ; AT < to; AT++ )); do keys+=(Down); done
    for (( ; AT > to; AT-- )); do keys+=(Up); done
    [ ${#keys[@]} -eq 0 ] || send "${keys[@]}"
    wait_until "menu marker on row $1" row_at "$1" 0 ">>"
}

# edit_row ROW ANSWER SHOWN: Space on ROW, ANSWER typed at the prompt; the
# row then shows SHOWN and the menu stays open.
edit_row() {
    local r=$1 answer=$2 shown=$3 prompt
    prompt=$(prompt_for "$r")
    goto_row "$r"
    send Space
    wait_until "prompt $prompt at column 21 of row $r" row_at "$r" 21 "$prompt"
    type_text "$answer"
    wait_until "answer '$answer' echoed on row $r" row_at "$r" 21 "$prompt$answer"
    send Enter
    wait_until "row $r showing '$shown' after the edit" \
        eval 'value_is "$r" "$shown" && row_at "$r" 0 ">>" && row_is 48 "$HELP_ROW"'
}

close_menu() {
    send Escape
    wait_until "command prompt back on row 48" row_is 48 "$PROMPT_ROW"
}

quit_editor() {
    send q
    wait_for_exit
    [ "$TT_STATUS" = 0 ] || fail "talviron's exit status $TT_STATUS after q, not 0"
}

# The usual set of edits, one value per kind of field, on the current player.
# HEALTH ARMOUR BULLETS SHELLS ROCKETS CELLS SKILL
edit_everything() {
    open_menu
    edit_row 4 "$1" "$1"
    edit_row 5 "$2" "$2"
    local r
    for r in 9 10 11 12 13 14 15; do edit_row "$r" y Y; done   # shotgun .. super shotgun
    edit_row 17 "$3" "$3"
    edit_row 18 "$4" "$4"
    edit_row 19 "$5" "$5"
    edit_row 20 "$6" "$6"
    for r in 23 24 25 26 27 28; do edit_row "$r" y Y; done     # the six keys
    edit_row 31 y Y     # computer map
    edit_row 33 y Y     # light amplification visor
    edit_row 35 y Y     # radiation suit
    edit_row 36 y Y     # berserk
    edit_row 40 y Y     # god mode
    edit_row 44 "$7" "$7"
    close_menu
    wait_until "skill $7 named on row 6" row_at 6 48 "Skill: ($7)"
    # Row 46 would say so if the body had not been found.
    expect "no notice on row 46" row_is 46 ""
}

# The checks.

fails=0
bad() { echo "FAIL $*"; fails=$((fails + 1)); }

# Field rows: "LABEL OFFSET-IN-RECORD WANT MODE".  MODE eq: the re-save has
# WANT; down: a timer counting down from WANT; up: berserk, whose timer
# counts up once set.
expected_fields() {   # FRESH HEALTH ARMOUR BULLETS SHELLS ROCKETS CELLS
    local fresh=$1; shift
    cat <<EOF
health 32 $1 eq
armour 36 $2 eq
armour-type 40 2 eq
berserk 48 1 up
radiation-suit 56 $POWER down
computer-map 60 1 eq
light-amp 64 $POWER down
blue-card 68 1 eq
yellow-card 72 1 eq
red-card 76 1 eq
blue-skull 80 1 eq
yellow-skull 84 1 eq
red-skull 88 1 eq
pistol 124 1 eq
shotgun 128 1 eq
machine-gun 132 1 eq
rocket-launcher 136 1 eq
plasma-gun 140 1 eq
bfg-9000 144 1 eq
chainsaw 148 1 eq
super-shotgun 152 1 eq
bullets 156 $3 eq
shells 160 $4 eq
cells 164 $6 eq
rockets 168 $5 eq
bullets-max 172 $(at_least "$fresh" $((REC + 172)) "$3") eq
shells-max 176 $(at_least "$fresh" $((REC + 176)) "$4") eq
cells-max 180 $(at_least "$fresh" $((REC + 180)) "$6") eq
rockets-max 184 $(at_least "$fresh" $((REC + 184)) "$5") eq
cheats 196 2 eq
EOF
}

# What M writes in the 1.9 layout.  Partial invisibility is given as a yes
# answer gives it, a timer the re-save finds a few tics lower; berserk's
# timer counts up from 1 once set, so it lasts.
max_fields() {
    cat <<EOF
health 32 199 eq
armour 36 200 eq
armour-type 40 2 eq
berserk 48 1 up
partial-inviso 52 16777215 down
computer-map 60 1 eq
blue-card 68 1 eq
yellow-card 72 1 eq
red-card 76 1 eq
blue-skull 80 1 eq
yellow-skull 84 1 eq
red-skull 88 1 eq
pistol 124 1 eq
shotgun 128 1 eq
machine-gun 132 1 eq
rocket-launcher 136 1 eq
plasma-gun 140 1 eq
bfg-9000 144 1 eq
chainsaw 148 1 eq
super-shotgun 152 1 eq
bullets 156 16777215 eq
shells 160 16777215 eq
cells 164 16777215 eq
rockets 168 16777215 eq
bullets-max 172 16777215 eq
shells-max 176 16777215 eq
cells-max 180 16777215 eq
rockets-max 184 16777215 eq
EOF
}

# check_roundtrip NAME FRESH EDITED RESAVED PLAYER SKILL < FIELDS
# Each field: talviron wrote exactly WANT, and the game kept it.  Then the
# body's health and the skill byte.  Prints a table.
check_roundtrip() {
    local name=$1 fresh=$2 edited=$3 resaved=$4 player=$5 skill=$6
    local base=$((REC + REC_LEN * (player - 1))) label off want mode fv ev rv ok
    printf '\n%s (player %s, record at %s)\n' "$name" "$player" "$base"
    printf '  %-16s %6s %10s %10s %10s  %s\n' field offset fresh written re-saved verdict
    while read -r label off want mode; do
        fv=$(u32 "$fresh" $((base + off)))
        ev=$(u32 "$edited" $((base + off)))
        rv=$(u32 "$resaved" $((base + off)))
        ok=ok
        [ "$ev" = "$want" ] || ok="talviron wrote $ev, not $want"
        if [ "$ok" = ok ]; then
            case $mode in
                eq) [ "$rv" = "$want" ] || ok="the game has $rv" ;;
                down) (( rv <= want && rv >= want - TIMER_SLACK )) || ok="the game has $rv" ;;
                up) (( rv >= want && rv <= want + TIMER_SLACK )) || ok="the game has $rv" ;;
            esac
        fi
        printf '  %-16s %6s %10s %10s %10s  %s\n' "$label" $((base + off)) "$fv" "$ev" "$rv" "$ok"
        [ "$ok" = ok ] || bad "$name: $label: $ok"
    done
    # The body: found afresh in every file; the record's health value from
    # the first row is what it must hold.
    local health bf be br
    health=$(u32 "$edited" $((base + 32)))
    bf=$(body_at "$fresh" "$player") || exit 1
    be=$(body_at "$edited" "$player") || exit 1
    br=$(body_at "$resaved" "$player") || exit 1
    ok=ok
    [ "$(u32 "$edited" "$be")" = "$health" ] || ok="talviron wrote $(u32 "$edited" "$be")"
    [ "$ok" != ok ] || [ "$(u32 "$resaved" "$br")" = "$health" ] || ok="the game has $(u32 "$resaved" "$br")"
    printf '  %-16s %6s %10s %10s %10s  %s\n' body-health "$be" "$(u32 "$fresh" "$bf")" \
        "$(u32 "$edited" "$be")" "$(u32 "$resaved" "$br")" "$ok"
    [ "$ok" = ok ] || bad "$name: body health: $ok"
    if [ "$bf" = "$be" ] && [ "$be" = "$br" ]; then
        echo "  (the body stays at $be in all three files)"
    else
        echo "  (the body moves: fresh $bf, edited $be, re-saved $br)"
    fi
    if [ -n "$skill" ]; then
        ok=ok
        [ "$(u8 "$edited" 40)" = "$skill" ] || ok="talviron wrote $(u8 "$edited" 40)"
        [ "$ok" != ok ] || [ "$(u8 "$resaved" 40)" = "$skill" ] || ok="the game has $(u8 "$resaved" 40)"
        printf '  %-16s %6s %10s %10s %10s  %s\n' skill 40 "$(u8 "$fresh" 40)" \
            "$(u8 "$edited" 40)" "$(u8 "$resaved" 40)" "$ok"
        [ "$ok" = ok ] || bad "$name: skill: $ok"
    fi
}

# resave IWAD IN OUT: the game loads IN and saves it again to OUT; any
# refusal fails the test with the engine's messages.
resave() {
    local rc=0
    game_resave "$1" "$2" "$3" "TALVIRON CHECK" || rc=$?
    case $rc in
        0) echo "the game loaded and re-saved $(basename "$2")" ;;
        2) fail "the game rejected $(basename "$2") (see above)" ;;
        *) fail "no re-save of $(basename "$2") (status $rc)" ;;
    esac
}

# net_resave IWAD IN OUT: IN loaded by both engines of a two-player netgame
# (each node reads its own copy; the server passes -loadgame to the client),
# player 1 saves to slot 1.  A single-player load would drop player 2 on
# the first tic, so this is the only way a coop save comes back whole.
net_resave() {
    local iwad=$1 in=$2 out=$3 s1 s2 port srun crun cpid cwrap rc=0 erc=0
    s1=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    s2=$(mktemp -d "$GAME_WORK/save.XXXXXX")
    cp "$in" "$s1/doomsav0.dsg"
    cp "$in" "$s2/doomsav0.dsg"
    port=$((20000 + RANDOM % 20000))
    game_launch "$iwad" "$s1" -privateserver -nodes 2 -port "$port" -loadgame 0 ||
        fail "the netgame server did not start"
    GAME_PEER_PID=$GAME_PID GAME_PEER_WRAP_PID=$GAME_WRAP_PID srun=$GAME_RUN
    game_launch "$iwad" "$s2" -connect "127.0.0.1:$port" || fail "the netgame client did not start"
    crun=$GAME_RUN
    game_wait_window || rc=2
    # Keys go to player 1, the server's engine.
    cpid=$GAME_PID cwrap=$GAME_WRAP_PID
    GAME_PID=$GAME_PEER_PID GAME_WRAP_PID=$GAME_PEER_WRAP_PID GAME_RUN=$srun
    GAME_PEER_PID=$cpid GAME_PEER_WRAP_PID=$cwrap
    if [ $rc = 0 ] && game_wait_window; then
        # The netgame starts, loads the file and melts the screen at its own
        # pace, and F2 before the level is up is ignored (the rest of the
        # keys then go to the game: a short walk, a chat line).  Nothing
        # outside shows when the level is up, so: ask, wait, ask again.
        local try
        for try in 1 2 3 4 5; do
            sleep 1.5
            rc=0
            game_save_slot 1 "TALVIRON NETCHECK" &&
                GAME_T_SAVE=4 game_wait_file "$s1/doomsav1.dsg" || rc=$?
            [ $rc = 3 ] || break
            echo "netgame: no save after try $try, asking again"
        done
    else
        rc=2
    fi
    if [ $rc -ne 0 ] && ! _game_alive "$GAME_PID"; then rc=2; fi
    game_stop || erc=$?
    _game_stop_peer
    if [ $rc -ne 0 ]; then
        echo "server said:"; game_errors
        GAME_RUN=$crun; echo "client said:"; game_errors
        fail "no netgame re-save of $(basename "$in") (status $rc, engine exit $erc)"
    fi
    cp "$s1/doomsav1.dsg" "$out"
    echo "the netgame loaded and re-saved $(basename "$in")"
}

# 1. fresh saves.

game_new_save "$GAME_IWAD1" "$WORK/doom1.dsg" "TALVIRON E1M1" -warp 1 1 ||
    fail "the game made no Freedoom 1 savegame"
game_new_save "$GAME_IWAD2" "$WORK/doom2.dsg" "TALVIRON MAP01" -warp 1 ||
    fail "the game made no Freedoom 2 savegame"
echo "fresh saves: $(stat -c %s "$WORK/doom1.dsg") and $(stat -c %s "$WORK/doom2.dsg") bytes"

# 2. the edits.

# Values the game keeps as they are: it clamps health and ammunition only
# when something is picked up, never on loading.
D1=(150 120 180 40 30 250 4)    # health armour bullets shells rockets cells skill
D2=(175 90 260 47 45 299 0)    # bullets above their maximum: it is raised

cp "$WORK/doom1.dsg" doom1-edit.dsg
open_editor doom1-edit.dsg
expect "version 109 shown for Freedoom 1" row_has 1 "Ver: version 109"
edit_everything "${D1[@]}"
quit_editor

cp "$WORK/doom2.dsg" doom2-edit.dsg
open_editor doom2-edit.dsg
edit_everything "${D2[@]}"
quit_editor

# M on other copies: every maximum at once.
for g in doom1 doom2; do
    cp "$WORK/$g.dsg" "$g-max.dsg"
    open_editor "$g-max.dsg"
    send M
    wait_until "M's values: health 199, super shotgun, cells" \
        eval 'value_is 4 199 && value_is 15 Y && value_is 20 16777215'
    quit_editor
done

# 3. the game.

resave "$GAME_IWAD1" doom1-edit.dsg "$WORK/doom1-edit-resave.dsg"
resave "$GAME_IWAD2" doom2-edit.dsg "$WORK/doom2-edit-resave.dsg"
resave "$GAME_IWAD1" doom1-max.dsg "$WORK/doom1-max-resave.dsg"
resave "$GAME_IWAD2" doom2-max.dsg "$WORK/doom2-max-resave.dsg"

# Fed by process substitution, not a pipe: check_roundtrip must count its
# failures in this shell.
check_roundtrip "Freedoom 1 E1M1, edited" "$WORK/doom1.dsg" doom1-edit.dsg \
    "$WORK/doom1-edit-resave.dsg" 1 "${D1[6]}" < <(expected_fields "$WORK/doom1.dsg" "${D1[@]}")
check_roundtrip "Freedoom 2 MAP01, edited" "$WORK/doom2.dsg" doom2-edit.dsg \
    "$WORK/doom2-edit-resave.dsg" 1 "${D2[6]}" < <(expected_fields "$WORK/doom2.dsg" "${D2[@]}")
for g in doom1 doom2; do
    check_roundtrip "$g, M" "$WORK/$g.dsg" "$g-max.dsg" "$WORK/$g-max-resave.dsg" 1 "" \
        < <(max_fields)
done

# 4. two players.

COOP=$FIXTURES/doom1-e1m1-coop.dsg
cp "$COOP" coop-edit.dsg
open_editor coop-edit.dsg
expect "'Player: 1 of 2' on row 8" row_at 8 47 "Player: 1 of 2"
send P
wait_until "'Player: 2 of 2' on row 8" row_at 8 47 "Player: 2 of 2"
C2=(160 75 120 20)   # health armour bullets shells
open_menu
edit_row 4 "${C2[0]}" "${C2[0]}"
edit_row 5 "${C2[1]}" "${C2[1]}"
edit_row 9 y Y      # shotgun
edit_row 10 y Y     # machine gun
edit_row 17 "${C2[2]}" "${C2[2]}"
edit_row 18 "${C2[3]}" "${C2[3]}"
edit_row 28 y Y     # red skull key
edit_row 35 y Y     # radiation suit
edit_row 40 y Y     # god mode: the netgame runs on in the menu, monsters may shoot
close_menu
quit_editor

# The same edit made by hand, byte by byte, from the offsets alone: record 2
# at 52 + 280 = 332, player 2's body health at 41836.
R2=$((REC + REC_LEN))
B2=$(body_at "$COOP" 2) || exit 1
[ "$B2" = 41836 ] || fail "player 2's body health found at $B2, not 41836"
cp "$COOP" coop-by-hand.dsg
put24 coop-by-hand.dsg $((R2 + 32)) "${C2[0]}"
put24 coop-by-hand.dsg "$B2" "${C2[0]}"
put24 coop-by-hand.dsg $((R2 + 36)) "${C2[1]}"
[ "$(u8 "$COOP" $((R2 + 40)))" != 0 ] || put_bytes coop-by-hand.dsg $((R2 + 40)) 02
put_bytes coop-by-hand.dsg $((R2 + 128)) 01
put_bytes coop-by-hand.dsg $((R2 + 132)) 01
put24 coop-by-hand.dsg $((R2 + 156)) "${C2[2]}"
# An ammunition edit raises its maximum to the count, never lowers it.
put24 coop-by-hand.dsg $((R2 + 172)) "$(at_least "$COOP" $((R2 + 172)) "${C2[2]}")"
put24 coop-by-hand.dsg $((R2 + 160)) "${C2[3]}"
put24 coop-by-hand.dsg $((R2 + 176)) "$(at_least "$COOP" $((R2 + 176)) "${C2[3]}")"
put_bytes coop-by-hand.dsg $((R2 + 88)) 01
put24 coop-by-hand.dsg $((R2 + 56)) "$POWER"
put24 coop-by-hand.dsg $((R2 + 196)) 2
printf '\nplayer 2 of the coop fixture: the bytes talviron changed (cmp -l, 1-based, octal)\n'
cmp -l "$COOP" coop-edit.dsg | sed 's/^/  /'
if cmp -s coop-by-hand.dsg coop-edit.dsg; then
    echo "  = exactly record 332 + field offsets and the body at $B2; nothing else"
else
    echo "FAIL talviron's edit of player 2 differs from the edit by hand:"
    cmp -l coop-by-hand.dsg coop-edit.dsg | head -20
    fails=$((fails + 1))
fi

net_resave "$GAME_IWAD1" coop-edit.dsg "$WORK/coop-edit-resave.dsg"
for p in 43 44; do
    [ "$(u8 "$WORK/coop-edit-resave.dsg" $p)" = 1 ] ||
        { bad "the netgame re-save lost player $((p - 42))"; }
done
cat >"$WORK/coop-fields" <<EOF
health 32 ${C2[0]} eq
armour 36 ${C2[1]} eq
armour-type 40 2 eq
radiation-suit 56 $POWER down
red-skull 88 1 eq
shotgun 128 1 eq
machine-gun 132 1 eq
bullets 156 ${C2[2]} eq
shells 160 ${C2[3]} eq
bullets-max 172 $(at_least "$COOP" $((R2 + 172)) "${C2[2]}") eq
shells-max 176 $(at_least "$COOP" $((R2 + 176)) "${C2[3]}") eq
cheats 196 2 eq
EOF
# A netgame runs on in the menu, and may need a few tries to save.
TIMER_SLACK=2100 check_roundtrip "coop fixture, player 2, netgame" "$COOP" coop-edit.dsg \
    "$WORK/coop-edit-resave.dsg" 2 "" <"$WORK/coop-fields"
# Player 1 was not edited: its weapons stay as they were.
for off in 128 132; do
    [ "$(u32 "$WORK/coop-edit-resave.dsg" $((REC + off)))" = "$(u32 "$COOP" $((REC + off)))" ] ||
        bad "player 1's field at +$off changed in the netgame re-save"
done

# Result.

echo
echo "run time $((SECONDS - started)) s"
[ $fails = 0 ] || fail "$fails check(s) failed"
echo "PASS"
