#!/usr/bin/env bash
# make install (cmake --install) puts the completion script where
# bash-completion finds it by the command's name.
# Usage: install-test.sh CMAKE BUILD-DIR SCRIPT
set -u
cmake=$1 build=$2 script=$3
stage=$(mktemp -d "${TMPDIR:-/tmp}/talviron-install.XXXXXX") || exit 1
trap 'rm -rf "$stage"' EXIT
"$cmake" --install "$build" --prefix "$stage/usr" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
installed=$stage/usr/share/bash-completion/completions/talviron
cmp -s "$installed" "$script" || { echo "FAIL: $installed is not $script"; exit 1; }
echo PASS
