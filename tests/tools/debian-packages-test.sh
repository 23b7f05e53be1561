#!/usr/bin/env bash
# tools/debian-packages --install, as make demo and make test run it, with
# dpkg-query, id, apt-get and sudo stood in for: nothing is run when every
# package is there; as root the missing ones are installed with apt-get, as
# a user through sudo, and without sudo the one apt-get line is printed.
# And .ci/run names exactly the list's packages in its apt-get lines.
# make demo and make test run it first, before anything is built.
# Usage: debian-packages-test.sh SCRIPT CI-RUN MAKE SOURCE-DIR
set -u
script=$1 ci_run=$2 make=$3 source=$4
bash=$(command -v bash)
fails=0
bad() { echo "FAIL: $*"; fails=$((fails + 1)); }

dir=$(mktemp -d "${TMPDIR:-/tmp}/talviron-packages.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin" "$dir/bin-sudo"
printf '%s\n' '# a list as the real one is' 'cmake  build' 'tmux  test' 'python3  test' 'clang fuzz' \
    >"$dir/list"
# dpkg-query -W -f=FORMAT PACKAGE...: a line for each package in $INSTALLED.
cat >"$dir/bin/dpkg-query" <<'FAKE'
#!/bin/bash
shift 2
for p in "$@"; do
    case " $INSTALLED " in *" $p "*) echo "$p installed" ;; *) echo "dpkg-query: no packages found matching $p" >&2 ;; esac
done
FAKE
printf '#!/bin/bash\necho "$UID_SHOWN"\n' >"$dir/bin/id"
printf '#!/bin/bash\necho "apt-get $*" >>"$LOG"\n' >"$dir/bin/apt-get"
printf '#!/bin/bash\necho -n "sudo " >>"$LOG"; exec "$@"\n' >"$dir/bin-sudo/sudo"
chmod +x "$dir"/bin/* "$dir"/bin-sudo/*

# run UID INSTALLED [SUDO]: the script with --install build test; sets
# status, out, err and log.
run() {
    local path=$dir/bin
    [ "${3:-}" = sudo ] && path=$path:$dir/bin-sudo
    : >"$dir/log"
    PATH=$path UID_SHOWN=$1 INSTALLED=$2 LOG=$dir/log TALVIRON_PACKAGE_LIST=$dir/list \
        "$bash" "$script" --install build test >"$dir/out" 2>"$dir/err"
    status=$?
    out=$(<"$dir/out") err=$(<"$dir/err") log=$(<"$dir/log")
}

run 1000 "cmake tmux python3"
[ "$status/$out/$err/$log" = "0///" ] || bad "all there: status $status, out '$out', err '$err', ran '$log'"

want_install="apt-get install -y --no-install-recommends tmux python3"
run 0 "cmake"
[ "$status" = 0 ] || bad "as root: status $status"
[ "$log" = $'apt-get update\n'"$want_install" ] || bad "as root ran '$log'"
[[ $err == *"installing the missing Debian packages: tmux python3"* ]] || bad "as root said '$err'"

run 1000 "cmake" sudo
[ "$log" = $'sudo apt-get update\nsudo '"$want_install" ] || bad "with sudo ran '$log'"
[[ $err == *"sudo apt-get update && sudo $want_install"* ]] || bad "with sudo said '$err'"

run 1000 "python3"
[ "$status" = 1 ] || bad "no root, no sudo: status $status, not 1"
[ "$out" = "apt-get install -y --no-install-recommends cmake tmux" ] || bad "no root, no sudo printed '$out'"
[ -z "$log" ] || bad "no root, no sudo ran '$log'"
[[ $err == *"missing Debian packages: cmake tmux"* ]] || bad "no root, no sudo said '$err'"

# The list mode, as .ci/run reads it: the groups asked for, in the list's order.
listed=$(TALVIRON_PACKAGE_LIST=$dir/list "$bash" "$script" fuzz build | tr '\n' ' ')
[ "$listed" = "cmake clang " ] || bad "fuzz build lists '$listed'"

# .ci/run names its packages (a reader sees what CI installs), and they are
# exactly the list's: the build, test and fuzz groups, then the package group.
ci_installs() {
    sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$ci_run" |
        grep -E '^[^#]*apt-get install -y --no-install-recommends +[a-z]' |
        sed -e 's/.*--no-install-recommends *//' | tr -s ' ' '\n' | grep -v '^$'
}
want=$("$bash" "$script" build test fuzz; "$bash" "$script" package)
[ "$(ci_installs)" = "$want" ] ||
    bad ".ci/run installs other packages than the list's: $(diff <(ci_installs) <(echo "$want") | tr '\n' ' ')"

for target in "demo:build" "test:build test"; do
    # Not the flags of a make this test may run under (make test-sanitize),
    # nor make's own lines about the folders it enters.
    first=$(env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL "$make" -s -n --no-print-directory -C "$source" \
        "${target%%:*}" BUILD="$dir/no-build" 2>&1 | grep -v '^make\(\[[0-9]*\]\)\?: ' | head -n 1)
    [ "$first" = "tools/debian-packages --install ${target#*:}" ] ||
        bad "make ${target%%:*} begins with '$first'"
done

[ "$fails" = 0 ] || exit 1
echo PASS
