#!/usr/bin/env bash
# Every #include in src/ runs downward through the floors:
# savegame <- session <- screen <- editing <- control (main.cpp on top).
set -u
src=${1:-$(dirname "$0")/../src}
rank() {
    case $1 in
        savegame) echo 1 ;; session) echo 2 ;; screen) echo 3 ;;
        editing) echo 4 ;; control) echo 5 ;; *) echo 9 ;;
    esac
}
bad=0
while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -n 's/.*#include "\([a-z_]*\)\/.*/\1/p' <<<"$line")
    [ -n "$target" ] || continue
    from=$(basename "$(dirname "$file")")
    [ "$file" = "$src/main.cpp" ] && from=main
    if [ "$(rank "$target")" -gt "$(rank "$from")" ]; then
        echo "upward include: $line"
        bad=1
    fi
done < <(grep -rn '#include "' "$src")
exit $bad
