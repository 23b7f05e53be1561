#!/usr/bin/env bash
# TALVIRON's edits against every engine's own load and re-save.  For each
# mode below, the engine makes two saves now (a fresh game, and one after
# the cheats; --fixtures takes the committed fixtures instead), copies are
# edited by the real talviron - through the full screen in tmux (C on the
# health row, 150; M) and through the scripting options (--set ..., --max) -
# then each edited file is loaded by the engine that made it (with the same
# -complevel) and saved again, and tests/game/savewalk.py (an independent
# reader) reads all three files: the save, talviron's copy, the re-save.
#
#   chocolate  Chocolate Doom, the DOOM 1.9 format (the reference: this one
#              must pass for the checks themselves to be right)
#   crispy     Crispy Doom (1.9 + a text trailer)
#   woof       Woof!, default complevel 221 (MBF21)
#   woof109    Woof! -complevel vanilla (109)
#   dsda21     DSDA-Doom -complevel 21
#   dsda2      DSDA-Doom -complevel 2
#   woof15     Woof! 15.3.0 (build-engines.sh's), save version "Woof 15.0.0"
#   woof14     Woof! 14.5.0, "Woof 13.0.0"
#   nugget     Nugget Doom 5.1.0, "Nugget 4.6.0"
# (the last three only when named in --only: CTest runs each on its own).
#
# Checked per edit, as a table (before / written / re-saved / verdict):
# each field holds what the edit asks for in talviron's copy (all four
# bytes of the format's 32-bit field; health in the body too; armour type
# 2 when armour is given to a player with none; an ammunition maximum at
# least its count; a power "y" nonzero, "n" zero; god mode = bit 2 of the
# cheats field, the others untouched; the header's skill byte) and every
# field talviron changed is kept by the engine's re-save (timers within the
# tics that pass between load and save).  And talviron's copy differs from
# the fixture only in the bytes of the fields asked for (or, for M/--max,
# of player 1's record fields and body health), the same size; Crispy's
# trailer (its crispy-doom / wadfilename lines) and Woof's (the
# WOOF_SNAPSHOT) byte-identical to the fixture's.
#
# Usage: ports-roundtrip-test.sh [--only MODE[,MODE...]] [--reference]
#        PATH-OF-TALVIRON
# --reference: the test of this test.  The edits are made by savewalk.py
# instead of talviron, from the offsets alone, with the values asked for;
# every mode must then pass (the engines keep what the checks expect).
# Exit status: 0 pass, 1 fail, 77 skip (an engine, Xvfb, xdotool, tmux,
# python3 or the Freedoom WADs missing; with CI=true that fails instead).
# GAME_KEEP_WORK=1 / TT_KEEP=1 keep the scratch directories (engine logs,
# every edited and re-saved file) for a look afterwards.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
FIXTURES=$here/../fixtures
SAVEWALK=$here/savewalk.py
CHEATS="iddqd idkfa idbeholdr idbeholda idbeholdl"

only="" reference=0 fixtures=0
while [ $# -gt 0 ]; do
    case $1 in
        --only) only=$2; shift 2 ;;
        --reference) reference=1; shift ;;
        # Edit the committed fixtures instead of saves each engine makes now.
        --fixtures) fixtures=1; shift ;;
        *) break ;;
    esac
done

# NAME ENGINE FRESH-FIXTURE CHEATS-FIXTURE [ENGINE OPTIONS]: the fresh file
# (no cheats typed) where there is one, else the cheats file again.
MODES=(
    # DSDA-Doom's releases (build-engines.sh's): save version 6 of 0.29.4,
    # version 5 of 0.28.3 and of 0.27.5 (records of two layouts).
    "dsda029 dsda:0.29.4 dsda029-map01 dsda029-map01-cheats -complevel 21"
    "dsda028 dsda:0.28.3 dsda028-map01 dsda028-map01-cheats -complevel 21"
    "dsda027 dsda:0.27.5 dsda027-map01 dsda027-map01-cheats -complevel 21"
    "chocolate chocolate doom2-map01 chocolate-map01-cheats"
    "crispy crispy crispy-map01 crispy-map01-cheats"
    "woof woof woof-map01 woof-map01-cheats"
    "woof109 woof woof109-map01-cheats woof109-map01-cheats -complevel vanilla"
    "dsda21 dsda dsda21-map01 dsda21-map01-cheats -complevel 21"
    "dsda2 dsda dsda2-map01-cheats dsda2-map01-cheats -complevel 2"
    "woof15 woof:15.3.0 woof15-map01 woof15-map01-cheats"
    "woof14 woof:14.5.0 woof14-map01 woof14-map01-cheats"
    "nugget nugget:5.1.0 nugget-map01 nugget-map01-cheats"
    # Chocolate Doom 3.1.1 and Crispy Doom 7.1 keep DOOM 1.9's format (and
    # Crispy's trailer): their own fresh saves, edited and re-saved.
    "chocolate311 chocolate:3.1.1 doom2-map01 chocolate-map01-cheats"
    "crispy71 crispy:7.1 crispy-map01 crispy-map01-cheats"
)
selected=()
for m in "${MODES[@]}"; do
    read -r name engine _ <<<"$m"
    if [[ ",$only," == *",$name,"* ]] || { [ -z "$only" ] && [[ $engine != *:* ]]; }; then
        selected+=("$m")
    fi
done
[ ${#selected[@]} -gt 0 ] || { echo "FAIL: no mode named in --only $only"; exit 1; }

engine_bin() {
    case $1 in
        # A release build-engines.sh built: its binary, or what is missing.
        *:*) ( game_use "$1" 2>/dev/null && echo "$GAME_E_BIN" ) || echo "${1/:/-} (not built)" ;;
        chocolate) echo "$GAME_CHOCOLATE_BIN" ;; crispy) echo "$GAME_CRISPY_BIN" ;;
        woof) echo "$GAME_WOOF_BIN" ;; dsda) echo "$GAME_DSDA_BIN" ;;
    esac
}
missing=()
for tool in Xvfb xdotool setarch tmux python3 cmp; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
for m in "${selected[@]}"; do
    read -r _ engine _ <<<"$m"
    bin=$(engine_bin "$engine")
    command -v "$bin" >/dev/null 2>&1 || [[ " ${missing[*]} " == *" $bin "* ]] || missing+=("$bin")
done
for wad in "$GAME_IWAD1" "$GAME_IWAD2"; do [ -r "$wad" ] || missing+=("$wad"); done
[ ${#missing[@]} -eq 0 ] || game_missing "${missing[@]}"

# shellcheck source=SCRIPTDIR/../terminal/lib.sh
. "$here/../terminal/lib.sh"
tt_init "$@"             # cd's into the tmux scratch dir; fail() exits 1
cleanup() { tt_cleanup; game_env_cleanup; }
trap cleanup EXIT
game_env_init || fail "could not start Xvfb"
WORK=$GAME_WORK/ports
mkdir -p "$WORK"
started=$SECONDS
# A save appears within a second or two of its keys; an engine that has not
# saved after this long ignored or refused the file (game_resave: status 3).
GAME_T_SAVE=${GAME_T_SAVE:-6}
# Tics that may pass between the load and the re-save: a timer may move by
# this much.
TIMER_SLACK=700

fails=0
# MODE:EDIT -> the names of its failed checks; MODE -> how many.
declare -A FAILED=() NFAILED=()
# bad MODE EDIT CHECK [MESSAGE]: a failed check, the MESSAGE printed (a
# table row that says it already has none).
bad() {
    [ -z "${4:-}" ] || echo "  FAIL $1, $2: $4"
    fails=$((fails + 1))
    NFAILED[$1]=$(( ${NFAILED[$1]:-0} + 1 ))
    FAILED[$1:$2]+="${FAILED[$1:$2]:+ }$3"
}

# The terminal.

# The value shown on ROW: from column 22 to the first double blank.
value_of() { local r; r=$(row "$1"); r=${r:22}; printf '%s' "${r%%  *}"; }
value_is() { [ "$(value_of "$1")" = "$2" ]; }
# The number prompt at column 21 of the health row, "(LOW-HIGH):", and
# after it what was typed so far.
prompt_shows() { local r; r=$(row 4); [[ ${r:21} =~ ^\([0-9]+-[0-9]+\):"$1"( |$) ]]; }

# open_editor FILE: talviron on FILE in a fresh 80x50 pane.
open_editor() {
    tt_tmux kill-session -t "$TT_SESSION" >/dev/null 2>&1
    start_session -x 80 -y 50 -- "$TT_BIN" "$1"
    wait_until "command prompt on row 48" row_is 48 "$PROMPT_ROW"
    # Row 46 carries talviron's notices (a layout it does not know, a body
    # it did not find): worth seeing in the log.
    if [ -n "$(row 46)" ]; then echo "  talviron on row 46: $(row 46)"; fi
}

quit_editor() {   # MODE EDIT
    send q
    wait_for_exit
    [ "$TT_STATUS" = 0 ] || bad "$1" "$2" exit "talviron's exit status $TT_STATUS after q"
}

# step MODE EDIT WHAT PREDICATE...: wait for PREDICATE; a timeout is a
# failed check of MODE (the rest of the mode's edits go on).
step() {
    local mode=$1 edit=$2 what=$3; shift 3
    poll_until "$what" "$@" && return 0
    bad "$mode" "$edit" screen "no $what after ${TT_TIMEOUT} s (row 4: '$(row 4)')"
    return 1
}

# screen_health MODE FILE: C, the marker on the health row, Space, 150,
# Enter, Esc, q.
screen_health() {
    local mode=$1 edit=screen-health
    open_editor "$2"
    send C
    if step "$mode" "$edit" "field menu with the marker on the health row" \
            eval 'row_is 48 "$HELP_ROW" && row_at 4 0 ">>  Health"' &&
        { send Space; step "$mode" "$edit" "number prompt on the health row" prompt_shows ""; } &&
        { type_text 150; step "$mode" "$edit" "answer 150 echoed" prompt_shows 150; } &&
        { send Enter; step "$mode" "$edit" "health 150 shown, the menu open" \
              eval 'value_is 4 150 && row_is 48 "$HELP_ROW"'; } &&
        { send Escape; step "$mode" "$edit" "command prompt back after Esc" row_is 48 "$PROMPT_ROW"; }
    then
        quit_editor "$mode" "$edit"
    else
        give_up
    fi
}

# give_up: the screen is not where it should be; talviron goes with its
# session (SIGHUP).
give_up() {
    tt_tmux kill-session -t "$TT_SESSION" >/dev/null 2>&1
}

# screen_max MODE FILE: M, q.
screen_max() {
    local mode=$1 edit=screen-M
    open_editor "$2"
    send M
    if step "$mode" "$edit" "M's values (health 199, BFG Y) with the command prompt" \
            eval 'value_is 4 199 && value_is 13 Y && row_is 48 "$PROMPT_ROW"'; then
        quit_editor "$mode" "$edit"
    else
        give_up
    fi
}

SET_ARGS=(--set health=150 --set armor=120 --set shotgun=n --set shells=40
          --set rockets=120 --set blue-card-key=n --set radiation-suit=y
          --set light-amp-visor=n --set god-mode=n --set skill=4)

# The checks.

declare -A FV=() FO=()   # TAG:FIELD -> value, offset (TAG: before/written/resaved)

# load TAG FILE [LAYOUT-FILE]: FILE's fields into FV/FO; 1 if savewalk.py
# cannot read it.
load() {
    local tag=$1 out name off width val k
    for k in "${!FV[@]}"; do [[ $k == "$tag:"* ]] && unset "FV[$k]" "FO[$k]"; done
    out=$(python3 "$SAVEWALK" "$2" --fields ${3:+--layout "$3"} 2>&1) || { echo "  $out"; return 1; }
    while read -r name off width val; do
        FV[$tag:$name]=$val FO[$tag:$name]=$off
        [ "$name" != trailer ] || FV[$tag:trailer-sha]=$val FV[$tag:trailer]=$width
    done <<<"$out"
}

# kept FIELD WRITTEN RESAVED: the engine kept what talviron wrote.  Timers
# run: strength (berserk) counts up, allmap stays, the others count down;
# a negative value (a port's "for ever") stays.
kept() {
    local f=$1 w=$2 r=$3
    [ "$r" != - ] || return 1
    case $f in
        powers.strength) (( w <= 0 ? r == w : r >= w && r <= w + TIMER_SLACK )) ;;
        powers.allmap) [ "$r" = "$w" ] ;;
        powers.*) (( w <= 0 ? r == w : r <= w && r >= w - TIMER_SLACK && r > 0 )) ;;
        *) [ "$r" = "$w" ] ;;
    esac
}

# wants FIELD RULE ARG WRITTEN BEFORE: talviron's value follows the rule;
# prints what was wanted when it does not.
wants() {
    local f=$1 rule=$2 arg=$3 w=$4 b=$5
    [ "$w" != - ] || { echo "(field missing)"; return 1; }
    case $rule in
        eq) [ "$w" = "$arg" ] || { echo "$arg"; return 1; } ;;
        nonzero) [ "$w" != 0 ] || { echo "nonzero"; return 1; } ;;
        positive) (( w > 0 )) || { echo "> 0"; return 1; } ;;
        atleast) (( w >= ${FV[written:$arg]:-0} )) || { echo ">= $arg (${FV[written:$arg]})"; return 1; } ;;
        armour) local t=$(( b == 0 ? 2 : b )); [ "$w" = "$t" ] || { echo "$t"; return 1; } ;;
        clear) local t=$(( b & ~arg )); [ "$w" = "$t" ] || { echo "$t (bit $arg off)"; return 1; } ;;
        changed) [ "$w" != "$b" ] || { echo "a change"; return 1; } ;;
    esac
}

# The expectations: FIELD RULE ARG, one a line.
health_fields() {
    printf '%s\n' "health eq 150" "body.health eq 150"
}
set_fields() {
    printf '%s\n' "skill eq 4" "health eq 150" "body.health eq 150" "armor eq 120" \
        "armortype armour -" "owned.shotgun eq 0" "ammo.shell eq 40" \
        "maxammo.shell atleast ammo.shell" "ammo.misl eq 120" \
        "maxammo.misl atleast ammo.misl" "cards.bluecard eq 0" \
        "powers.ironfeet nonzero -" "powers.infrared eq 0" "cheats clear 2"
}
max_fields() {
    local w a
    printf '%s\n' "health eq 199" "body.health eq 199" "armor eq 200" "armortype nonzero -"
    for w in pistol shotgun chaingun missile plasma bfg chainsaw supershotgun; do
        echo "owned.$w eq 1"
    done
    for w in bluecard yellowcard redcard blueskull yellowskull redskull; do echo "cards.$w eq 1"; done
    echo "powers.allmap nonzero -"
    for a in clip shell cell misl; do echo "ammo.$a positive -"; echo "maxammo.$a atleast ammo.$a"; done
}

row_out() { printf '  %-24s %6s %11s %11s %11s  %s\n' "$@"; }

# check MODE EDIT TITLE ORIGINAL EDITED RESAVED RESAVE-STATUS WHOLE-RECORD
#   < FIELDS
# The table of one edit.  WHOLE-RECORD 1: any field of player 1's record
# may change (M, --max), else only the FIELDS.
check() {
    local mode=$1 edit=$2 title=$3 orig=$4 edited=$5 resaved=$6 rrc=$7 whole=$8
    local f rule arg b w r ok want have_resave=1 line a1 a2
    local -A listed=()
    printf '\n%s, %s (a copy of %s)\n' "$mode" "$title" "$(basename "$orig")"
    row_out field offset before written re-saved verdict
    load before "$orig" || { bad "$mode" "$edit" savewalk "savewalk.py cannot read the fixture"; return; }
    load written "$edited" "$orig" || { bad "$mode" "$edit" savewalk "savewalk.py cannot read talviron's copy"; return; }
    if [ "$rrc" != 0 ]; then
        have_resave=0
    elif ! load resaved "$resaved"; then
        have_resave=0 rrc="unreadable"
    fi
    local rows=()
    while read -r f rule arg; do rows+=("$f $rule $arg"); listed[$f]=1; done
    # M and --max: any other field of the record or the body they changed
    # is listed too, to be kept.
    if [ "$whole" = 1 ]; then
        while read -r f _; do
            [ "$f" = outside ] || [ "$f" = size ] || [ "$f" = skill ] || [ -n "${listed[$f]:-}" ] ||
                { rows+=("$f changed -"); listed[$f]=1; }
        done < <(python3 "$SAVEWALK" "$edited" --changed-from "$orig")
    fi
    for line in "${rows[@]}"; do
        read -r f rule arg <<<"$line"
        b=${FV[before:$f]:--} w=${FV[written:$f]:--} r=-
        [ $have_resave = 0 ] || r=${FV[resaved:$f]:--}
        ok=ok
        if ! want=$(wants "$f" "$rule" "$arg" "$w" "$b"); then
            ok="talviron wrote $w, want $want"
        elif [ $have_resave = 0 ]; then
            ok="no re-save"
        elif ! kept "$f" "$w" "$r"; then
            ok="the engine has $r"
        fi
        row_out "$f" "${FO[written:$f]:--}" "$b" "$w" "$r" "$ok"
        [ "$ok" = ok ] || [ "$ok" = "no re-save" ] || bad "$mode" "$edit" "$f"
    done
    [ $have_resave = 1 ] || bad "$mode" "$edit" re-save "the engine did not re-save it (status $rrc)"
    # Nothing else changed.
    local changed extra=()
    changed=$(python3 "$SAVEWALK" "$edited" --changed-from "$orig")
    while read -r f a1 a2; do
        [ -n "$f" ] || continue
        case $f in
            outside) extra+=(" $a2 byte(s) at $a1 in no field") ;;
            size) extra+=(" the size: $a1 -> $a2 bytes") ;;
            *) if [ "$whole" = 1 ] && [ "$f" != skill ]; then continue; fi
               [ -n "${listed[$f]:-}" ] || extra+=(" $f (at $a1), not asked for") ;;
        esac
    done <<<"$changed"
    if [ ${#extra[@]} -eq 0 ]; then
        echo "  bytes changed: only in the fields above"
    else
        local msg
        msg=$(IFS=';'; echo "${extra[*]}")
        bad "$mode" "$edit" other-bytes "changed besides the fields above: ${msg# }"
    fi
    # The trailers.
    case $mode in
        crispy*) local t
            t=$(python3 "$SAVEWALK" "$edited" --trailer --layout "$orig")
            { grep -q '^crispy-doom ' <<<"$t" && grep -q '^wadfilename ' <<<"$t"; } ||
                bad "$mode" "$edit" trailer "the crispy-doom / wadfilename lines gone from the trailer"
            [ "${FV[written:trailer-sha]}" = "${FV[before:trailer-sha]}" ] ||
                bad "$mode" "$edit" trailer "the trailer differs from the fixture's"
            if [ $have_resave = 1 ]; then
                t=$(python3 "$SAVEWALK" "$resaved" --trailer)
                grep -q '^crispy-doom ' <<<"$t" || bad "$mode" "$edit" re-save-trailer "no crispy-doom line in the re-save"
            fi
            echo "  trailer: ${FV[before:trailer]} bytes, talviron's copy $([ "${FV[written:trailer-sha]}" = "${FV[before:trailer-sha]}" ] && echo identical || echo DIFFERENT)" ;;
        woof*|nugget) local snap=WOOF_SNAPSHOT after=16
            [ "$mode" != nugget ] || snap=NUGGETDOOM_SNAPSHOT after=156
            [ "${FV[written:trailer-sha]}" = "${FV[before:trailer-sha]}" ] ||
                bad "$mode" "$edit" trailer "the $snap trailer differs from the fixture's"
            python3 "$SAVEWALK" "$edited" --trailer --layout "$orig" |
                head -c $((after + ${#snap} + 1)) | tail -c $((${#snap} + 1)) |
                cmp -s - <(printf '%s\0' "$snap") ||
                bad "$mode" "$edit" trailer "no $snap in talviron's trailer"
            echo "  trailer: ${FV[before:trailer]} bytes ($snap), talviron's copy $([ "${FV[written:trailer-sha]}" = "${FV[before:trailer-sha]}" ] && echo identical || echo DIFFERENT)" ;;
    esac
}

SET_LABEL=""
for a in "${SET_ARGS[@]}"; do [ "$a" = --set ] || SET_LABEL+="${SET_LABEL:+ }$a"; done
ms() { local t; t=$(date +%s%N); echo $((t / 1000000)); }
EDITS=(screen-health screen-M set max)

# reference_edit EDIT FIXTURE COPY: the edit made by savewalk.py, as the
# checks want it; M gives what it gives in the 1.9 format.
reference_edit() {
    local edit=$1 src=$2 out=$3 puts=() w a
    load before "$src" || fail "savewalk.py cannot read $src"
    local b_at=${FV[before:armortype]} b_cheats=${FV[before:cheats]} b_shellmax=${FV[before:maxammo.shell]}
    local b_mislmax=${FV[before:maxammo.misl]}
    case $edit in
        screen-health) puts=(health=150 body.health=150) ;;
        set) puts=(skill=4 health=150 body.health=150 armor=120 armortype=$(( b_at == 0 ? 2 : b_at ))
                   owned.shotgun=0 ammo.shell=40 maxammo.shell=$(( b_shellmax < 40 ? 40 : b_shellmax ))
                   ammo.misl=120 maxammo.misl=$(( b_mislmax < 120 ? 120 : b_mislmax ))
                   cards.bluecard=0 powers.ironfeet=16777215 powers.infrared=0
                   cheats=$(( b_cheats & ~2 ))) ;;
        screen-M|max)
            puts=(health=199 body.health=199 armor=200 armortype=$(( b_at == 0 ? 2 : b_at ))
                  powers.allmap=1 powers.strength=1 powers.invisibility=16777215)
            for w in pistol shotgun chaingun missile plasma bfg chainsaw supershotgun; do puts+=("owned.$w=1"); done
            for w in bluecard yellowcard redcard blueskull yellowskull redskull; do puts+=("cards.$w=1"); done
            for a in clip shell cell misl; do puts+=("ammo.$a=16777215" "maxammo.$a=16777215"); done ;;
    esac
    python3 "$SAVEWALK" "$src" --put "$out" "${puts[@]}" || fail "savewalk.py could not edit $src"
}

# 1. the edits, every mode.

declare -A SRC=()   # MODE:EDIT -> the fixture it was made from
for m in "${selected[@]}"; do
    read -r mode engine fresh cheats args <<<"$m"
    mkdir -p "$WORK/$mode"
    d=$WORK/$mode
    freshFile=$FIXTURES/$fresh.dsg cheatsFile=$FIXTURES/$cheats.dsg
    if [ $fixtures = 0 ]; then
        # Saves the engine makes now, a fresh game and one after the cheats,
        # as a player's would be: the fixtures only stand in with --fixtures.
        game_use "$engine"
        freshFile=$d/made-fresh.dsg cheatsFile=$d/made-cheats.dsg
        # shellcheck disable=SC2086
        GAME_CHEATS="" game_new_save "$GAME_IWAD2" "$freshFile" "TALVIRON" -warp 1 $args ||
            fail "$engine made no fresh save"
        # shellcheck disable=SC2086
        GAME_CHEATS=$CHEATS game_new_save "$GAME_IWAD2" "$cheatsFile" "TALVIRON" -warp 1 $args ||
            fail "$engine made no save after the cheats"
    fi
    echo "== $mode: editing copies of $(basename "$freshFile") and $(basename "$cheatsFile")$([ $reference = 0 ] || echo " (by savewalk.py: --reference)")"
    SRC[$mode:screen-health]=$cheatsFile
    SRC[$mode:screen-M]=$freshFile
    SRC[$mode:set]=$cheatsFile
    SRC[$mode:max]=$cheatsFile
    if [ $reference = 1 ]; then
        for e in "${EDITS[@]}"; do reference_edit "$e" "${SRC[$mode:$e]}" "$d/$e.dsg"; done
        continue
    fi
    for e in "${EDITS[@]}"; do cp "${SRC[$mode:$e]}" "$d/$e.dsg"; done
    screen_health "$mode" "$d/screen-health.dsg"
    screen_max "$mode" "$d/screen-M.dsg"
    "$TT_BIN" "${SET_ARGS[@]}" "$d/set.dsg" >"$d/set.out" 2>&1 ||
        bad "$mode" set exit "--set: exit status $? ($(tr '\n' ' ' <"$d/set.out"))"
    "$TT_BIN" --max "$d/max.dsg" >"$d/max.out" 2>&1 ||
        bad "$mode" max exit "--max: exit status $? ($(tr '\n' ' ' <"$d/max.out"))"
    grep -h '^talviron:' "$d/set.out" "$d/max.out" | sort -u | sed 's/^/  /'
done

t_edits=$SECONDS
# 2. the engines: each edited file loaded and saved again.

declare -A RRC=()
for m in "${selected[@]}"; do
    read -r mode engine _ _ args <<<"$m"
    # shellcheck disable=SC2086
    set -- $args
    game_use "$engine"
    t=$(ms)
    for e in "${EDITS[@]}"; do
        rc=0
        game_resave "$GAME_IWAD2" "$WORK/$mode/$e.dsg" "$WORK/$mode/$e-resave.dsg" \
            "TALVIRON CHECK" "$@" 2>"$WORK/$mode/$e-resave.err" || rc=$?
        RRC[$mode:$e]=$rc
        if [ $rc != 0 ]; then
            echo "$mode: the engine did not re-save $e.dsg (status $rc):"
            sed 's/^/  /' "$WORK/$mode/$e-resave.err" | head -n 5
        fi
    done
    echo "$mode: $GAME_ENGINE ${args:+($args) }loaded and re-saved the ${#EDITS[@]} files in $(( $(ms) - t )) ms"
done

t_engines=$SECONDS
# 3. the tables.

for m in "${selected[@]}"; do
    read -r mode _ <<<"$m"
    d=$WORK/$mode
    check "$mode" screen-health "full screen: health 150" "${SRC[$mode:screen-health]}" "$d/screen-health.dsg" \
        "$d/screen-health-resave.dsg" "${RRC[$mode:screen-health]}" 0 < <(health_fields)
    check "$mode" screen-M "full screen: M" "${SRC[$mode:screen-M]}" "$d/screen-M.dsg" \
        "$d/screen-M-resave.dsg" "${RRC[$mode:screen-M]}" 1 < <(max_fields)
    check "$mode" set "--set $SET_LABEL" "${SRC[$mode:set]}" "$d/set.dsg" \
        "$d/set-resave.dsg" "${RRC[$mode:set]}" 0 < <(set_fields)
    check "$mode" max "--max" "${SRC[$mode:max]}" "$d/max.dsg" \
        "$d/max-resave.dsg" "${RRC[$mode:max]}" 1 < <(max_fields)
done

# Result.

echo
echo "summary (run time $((SECONDS - started)) s: edits $((t_edits - started)) s," \
     "engines $((t_engines - t_edits)) s, checks $((SECONDS - t_engines)) s):"
for m in "${selected[@]}"; do
    read -r mode _ <<<"$m"
    if [ -z "${NFAILED[$mode]:-}" ]; then
        printf '  %-10s pass\n' "$mode"
        continue
    fi
    printf '  %-10s %d check(s) failed\n' "$mode" "${NFAILED[$mode]}"
    for e in "${EDITS[@]}"; do
        [ -z "${FAILED[$mode:$e]:-}" ] ||
            printf '    %-14s %s\n' "$e:" "${FAILED[$mode:$e]}" | fold -s -w 100 | sed '2,$s/^/                   /'
    done
done
if [ $fails != 0 ]; then echo "FAIL: $fails check(s) failed"; exit 1; fi
echo "PASS"
