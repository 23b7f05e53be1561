# bash completion for talviron(1): its options, the field names after --set
# and their answers where they are few, and save files.
#
# The field lists follow the status screen's rows; a unit test compares them
# with the program's own (tests/unit/completion_lists_test.cpp).

_talviron_options="--help -h --version --print --json --set --max --player --dry-run --diff --check --strict --list --wad
    --copy-player --position --cheats --from-player --"
_talviron_yes_no_fields="pistol shotgun machine-gun rocket-launcher plasma-gun bfg-9000 chainsaw
    super-shotgun blue-card-key yellow-card-key red-card-key blue-skull-key yellow-skull-key
    red-skull-key computer-map invulnerability light-amp-visor partial-inviso radiation-suit
    berzerk-mode no-clipping god-mode slow-motion"
_talviron_count_fields="health armor bullets shells rockets cells"
_talviron_skill_fields="skill"
# Where the player's body stands, and its rescue.
_talviron_body_fields="x y z angle position"

# The answers offered for FIELD (a whole name, in any letter case).
_talviron_answers() {
    local field=${1,,} f
    for f in $_talviron_yes_no_fields; do [ "$f" = "$field" ] && { echo "y n"; return; }; done
    for f in $_talviron_count_fields; do [ "$f" = "$field" ] && { echo "MAX"; return; }; done
    for f in $_talviron_skill_fields; do [ "$f" = "$field" ] && { echo "0 1 2 3 4 MAX"; return; }; done
    [ "$field" = position ] && echo "start"
}

_talviron() {
    local words=("${COMP_WORDS[@]}") cword=$COMP_CWORD
    local cur=${words[cword]:-}
    # bash splits "health=MAX" at "=" (COMP_WORDBREAKS): the argument being
    # completed is put back together, and what bash replaces is only the
    # part after its last "=".
    local start=$cword arg=$cur
    while (( start > 0 )) && { [ "${words[start]}" = "=" ] || [ "${words[start - 1]}" = "=" ]; }; do
        (( start-- ))
        arg=${words[start]}$arg
    done
    local prev=""
    (( start > 0 )) && prev=${words[start - 1]}
    local typed=""   # the part of arg bash keeps on the line
    if (( start != cword )); then
        typed=${arg%"${arg##*=}"}
    fi

    local value="" option=""
    case $arg in
        --set=* | --player=* | --from-player=*) option=${arg%%=*}; value=${arg#*=} ;;
        *) option=$prev; value=$arg ;;
    esac
    local head=${arg%"$value"}   # "--set=" when given joined, else ""
    local -a candidates=()
    case $option in
        --set)
            if [[ $value == *=* ]]; then
                local field=${value%%=*} given=${value#*=} answer
                for answer in $(_talviron_answers "$field"); do
                    [[ ${answer,,} == "${given,,}"* ]] && candidates+=("$head$field=$answer")
                done
            else
                local f
                for f in $_talviron_yes_no_fields $_talviron_count_fields $_talviron_skill_fields \
                    $_talviron_body_fields; do
                    [[ $f == "${value,,}"* ]] && candidates+=("$head$f=")
                done
                compopt -o nospace 2>/dev/null
            fi
            ;;
        --wad)
            compopt -o filenames 2>/dev/null
            mapfile -t candidates < <(compgen -d -- "$cur"; compgen -f -X '!*.[wW][aA][dD]' -- "$cur")
            COMPREPLY=("${candidates[@]}")
            return 0
            ;;
        --copy-player)
            compopt -o filenames 2>/dev/null
            mapfile -t candidates < <(compgen -d -- "$cur"; compgen -f -X '!*.[dD][sS][gG]' -- "$cur")
            COMPREPLY=("${candidates[@]}")
            return 0
            ;;
        --player | --from-player)
            local n
            for n in 1 2 3 4; do [[ $n == "$value"* ]] && candidates+=("$head$n"); done
            ;;
        *)
            if [[ $cur == -* ]]; then
                local o
                for o in $_talviron_options; do [[ $o == "$cur"* ]] && candidates+=("$o"); done
            else
                # Save files and the directories on the way to them.
                compopt -o filenames 2>/dev/null
                mapfile -t candidates < <(compgen -d -- "$cur"; compgen -f -X '!*.[dD][sS][gG]' -- "$cur")
            fi
            COMPREPLY=("${candidates[@]}")
            return 0
            ;;
    esac
    COMPREPLY=()
    local c
    for c in "${candidates[@]}"; do COMPREPLY+=("${c#"$typed"}"); done
    return 0
}

complete -F _talviron talviron
