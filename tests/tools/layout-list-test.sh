#!/usr/bin/env bash
# The layouts' list against their files (cmake/layout_sources.cmake), on a
# scratch tree of the real list and empty layout files: a new format's file
# without its line stops the configuration, naming the file, and so does a
# line without its file.
set -u
cmake=$1 script=$2 source=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/savegame"
cp "$source/src/savegame/layouts.def" "$tmp/src/savegame/"
for f in "$source"/src/savegame/layout_*.cpp; do : >"$tmp/src/savegame/${f##*/}"; done
failed=0
check() {  # what, whether the check passes, the message it must print
    local out status
    out=$("$cmake" -DSOURCE_DIR="$tmp" -P "$script" 2>&1)
    status=$?
    out=$(tr -s ' \n' '  ' <<<"$out")  # CMake wraps its messages
    if [ "$2" = passes ] && [ $status -ne 0 ]; then
        echo "FAIL: $1: refused: $out"
        failed=1
    elif [ "$2" = refuses ] && { [ $status -eq 0 ] || ! grep -qF "$3" <<<"$out"; }; then
        echo "FAIL: $1: status $status, expected a refusal saying \"$3\": $out"
        failed=1
    fi
}
check "the tree's layouts" passes
: >"$tmp/src/savegame/layout_woof99.cpp"
check "a file without its line" refuses "src/savegame/layout_woof99.cpp has no line"
echo 'TALVIRON_LAYOUT(woof99, Woof99Layout)' >>"$tmp/src/savegame/layouts.def"
check "the file with its line" passes
rm "$tmp/src/savegame/layout_woof99.cpp"
check "a line without its file" refuses "names src/savegame/layout_woof99.cpp, which does not exist"
exit $failed
