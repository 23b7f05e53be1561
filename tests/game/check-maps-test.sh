#!/usr/bin/env bash
# --check agrees with the engines on their own fresh saves: a start-of-map
# save of every Freedoom map (E1M1-E4M9, MAP01-MAP32) by one engine and of
# a sample of maps by each other engine, Debian's and the current releases,
# each checked with the map's WAD (the world walked) and without it (the
# start looked for): every one exits 0. The engines run side by side, each
# under its own Xvfb.
#
# Usage: check-maps-test.sh PATH-OF-TALVIRON [all]
#   all: every map with every engine (make check-sweep), with a table of
#   the figures.
# Exit status: 0 pass, 1 fail, 77 skip (an engine, Xvfb, xdotool or the
# Freedoom WADs are missing; with CI=true that is a failure).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/game-lib.sh
. "$here/game-lib.sh"
talviron=$1
sweep=${2:-}

# Maps whose saves once misled a walk that searched for the thinkers: big
# worlds, voodoo dolls (MAP20), many specials.
sample=(E1M2 E1M6 E1M7 E2M2 E3M3 E4M1 E4M3 E4M4 E4M7 MAP09 MAP11 MAP20 MAP23)
# The engine that saves every map; then the others, Debian's by name, the
# releases as ENGINE-VERSION.
full=woof
others=(chocolate crispy dsda chocolate-3.1.1 crispy-7.1 woof-14.5.0 woof-15.3.0
        nugget-5.1.0 dsda-0.27.5 dsda-0.28.3 dsda-0.29.4)
# Side by side, at most this many engines at once.
parallel=${CHECK_MAPS_PARALLEL:-4}

game_require "$GAME_CHOCOLATE_BIN" "$GAME_CRISPY_BIN" "$GAME_WOOF_BIN" "$GAME_DSDA_BIN" \
    Xvfb xdotool setarch "$GAME_IWAD1" "$GAME_IWAD2"
game_require_engines chocolate-doom-3.1.1 crispy-doom-7.1 woof-14.5.0 woof-15.3.0 \
    nugget-doom-5.1.0 dsda-doom-0.27.5 dsda-doom-0.28.3 dsda-doom-0.29.4

work=$(mktemp -d "${TMPDIR:-/tmp}/talviron-check-maps.XXXXXX")
trap 'rm -rf "$work"' EXIT

running=0
for which in "$full" "${others[@]}"; do
    maps=("${sample[@]}")
    [ "$which" = "$full" ] || [ "$sweep" = all ] && maps=(all)
    "$here/make-map-saves.sh" "$work/$which" "$which" "${maps[@]}" >"$work/$which.log" 2>&1 &
    running=$((running + 1))
    if [ $running -ge "$parallel" ]; then wait -n; running=$((running - 1)); fi
done
wait

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
printf '%-16s %5s %9s %12s %s\n' engine saves "with map" "without map" "not walked (format)"
for which in "$full" "${others[@]}"; do
    grep -q "^no save of" "$work/$which.log" && fail "$which: $(grep '^no save of' "$work/$which.log")"
    saves=0 withMap=0 without=0 notWalked=0 formats=""
    for save in "$work/$which"/*.dsg; do
        [ -e "$save" ] || continue
        saves=$((saves + 1))
        map=$(basename "$save" .dsg)
        case $map in E*) iwad=$GAME_IWAD1 ;; *) iwad=$GAME_IWAD2 ;; esac
        json=$("$talviron" --check --json --wad "$iwad" "$save")
        format=$(sed -n 's/.*"format":"\([^"]*\)".*/\1/p' <<<"$json")
        case $json in
            *'"checked":"header, records, world, thinkers'*) ;;
            *)
                # A format the program does not walk yet: said, not judged.
                notWalked=$((notWalked + 1))
                case " $formats " in *" $format "*) ;; *) formats="$formats $format" ;; esac
                continue ;;
        esac
        if out=$("$talviron" --check --wad "$iwad" "$save") &&
            grep -q "^$save: note: walked with the map $map of $iwad" <<<"$out"; then
            withMap=$((withMap + 1))
        else
            fail "$which $map, with the map: $out"
        fi
        # Without the map: the save in a folder of its own, no WAD given
        # that can be read.
        if out=$("$talviron" --check --wad /nonexistent/none.wad "$save"); then
            without=$((without + 1))
        else
            fail "$which $map, without the map: $out"
        fi
    done
    printf '%-16s %5s %9s %12s %s\n' "$which" "$saves" "$withMap" "$without" \
        "$notWalked${formats:+ (${formats# })}"
done

[ $failures = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
