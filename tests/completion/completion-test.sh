#!/usr/bin/env bash
# The lists are split into words on purpose, and come from the sourced script.
# shellcheck disable=SC2086,SC2154
# The bash completion script, driven as bash drives it: COMP_WORDS and
# COMP_CWORD set, the function called, COMPREPLY checked. Its options are
# those of talviron --help, its field names those the program knows.
# Usage: completion-test.sh SCRIPT TALVIRON FIXTURES-DIR
set -u
script=$1 talviron=$2 fixtures=$3
fails=0
bad() { echo "FAIL: $*"; fails=$((fails + 1)); }

# shellcheck source=/dev/null
. "$script" || { echo "FAIL: $script does not source"; exit 1; }
[ "$(complete -p talviron 2>/dev/null)" = "complete -F _talviron talviron" ] ||
    bad "talviron is not completed by _talviron"

# check EXPECTED CWORD WORD... : COMPREPLY, sorted and joined by spaces.
check() {
    local want=$1 cword=$2; shift 2
    COMP_WORDS=("$@") COMP_CWORD=$cword COMPREPLY=()
    _talviron
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
    got=${got% }
    [ "$got" = "$want" ] || bad "[$*] at $cword: '$got', not '$want'"
}

dir=$(mktemp -d "${TMPDIR:-/tmp}/talviron-completion.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/saves"
touch "$dir/saves/doomsav0.dsg" "$dir/saves/DOOMSAV1.DSG" "$dir/saves/notes.txt"

# The words as bash splits them by default ("=" breaks a word) and as one
# word each (a COMP_WORDBREAKS without "=").
check "--diff --dry-run" 1 talviron --d
check "--player --position --print" 1 talviron --p
check "health=" 2 talviron --set he
check "bfg-9000=" 2 talviron --set BF
check "god-mode=n god-mode=y" 2 talviron --set god-mode=
check "god-mode=n" 2 talviron --set god-mode=N
check "n y" 3 talviron --set god-mode =
check "n" 4 talviron --set god-mode = n
check "MAX" 3 talviron --set health =
check "MAX" 4 talviron --set health = m
check "health=MAX" 2 talviron --set health=
check "0 1 2 3 4 MAX" 3 talviron --set skill =
check "" 3 talviron --set no-such =
check "health=" 3 talviron --set = hea
check "shells= shotgun=" 3 talviron --max --set sh
check "1 2 3 4" 2 talviron --player ""
check "2" 2 talviron --player 2
check "1 2 3 4" 4 talviron --copy-player a.dsg --from-player ""
check "$dir/saves/doomsav0.dsg" 2 talviron --copy-player "$dir/saves/d"
check "$dir/saves/DOOMSAV1.DSG $dir/saves/doomsav0.dsg" 1 talviron "$dir/saves/"
check "$dir/saves" 2 talviron --print "$dir/sa"
check "$dir/saves/doomsav0.dsg" 3 talviron --diff "$dir/saves/DOOMSAV1.DSG" "$dir/saves/d"

# Every option --help shows, and no other.
# "  -h, --help": an alias is shown before its option.
help_options=$("$talviron" --help | grep -oE '^  (-h, )?--[a-z-]*( |$)' | tr -d ' ' | tr ',' '\n' |
    LC_ALL=C sort -u | tr '\n' ' ')
script_options=$(printf '%s\n' $_talviron_options | LC_ALL=C sort -u | tr '\n' ' ')
help_options=$(printf '%s\n' $help_options | LC_ALL=C sort -u | tr '\n' ' ')
[ "$script_options" = "$help_options" ] ||
    bad "options: the script has '$script_options', --help shows '$help_options'"

# Every field the program names when asked for one it does not know.
message=$("$talviron" --set no-such-field=1 "$fixtures/doom1-e1m1.dsg" 2>&1 >/dev/null)
program_fields=$(printf '%s\n' ${message#*the fields are:} | LC_ALL=C sort | tr '\n' ' ')
script_fields=$(printf '%s\n' $_talviron_yes_no_fields $_talviron_count_fields \
    $_talviron_skill_fields | LC_ALL=C sort | tr '\n' ' ')
if [ -z "$program_fields" ] || [ "$script_fields" != "$program_fields" ]; then
    bad "fields: the script has '$script_fields', the program '$program_fields'"
fi

[ "$fails" = 0 ] || exit 1
echo PASS
