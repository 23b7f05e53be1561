#!/usr/bin/env bash
# Every option whose standard output or standard error cannot be written
# (/dev/full, or closed with >&-) ends with status 1 and, where standard error
# still works, says so; a closed standard output never writes into the save.
# Usage: output_failures_test.sh TALVIRON
set -uo pipefail
talviron=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
passes=0

check() {  # description, then a command that must succeed
    local what=$1; shift
    if "$@"; then passes=$((passes + 1)); else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

# A 1.9 save of one player, health 100: --set health=50 changes it each run.
fresh() {
    head -c 400 /dev/zero >"$dir/s.dsg"
    printf 'version 109' | dd of="$dir/s.dsg" bs=1 seek=24 conv=notrunc status=none
    printf '\001' | dd of="$dir/s.dsg" bs=1 seek=43 conv=notrunc status=none
    printf 'd' | dd of="$dir/s.dsg" bs=1 seek=$((52 + 32)) conv=notrunc status=none
}

# Runs with standard output as $1 (a file, full, closed); sets status.
run_out() {
    local how=$1; shift
    cd "$dir" || exit 1
    case $how in
        file)   "$talviron" "$@" </dev/null >"$dir/out" 2>"$dir/err" ;;
        full)   "$talviron" "$@" </dev/null >/dev/full 2>"$dir/err" ;;
        closed) "$talviron" "$@" </dev/null >&- 2>"$dir/err" ;;
    esac
    status=$?
}
run_err() {
    local how=$1; shift
    cd "$dir" || exit 1
    case $how in
        file)   "$talviron" "$@" </dev/null >"$dir/out" 2>"$dir/err" ;;
        full)   "$talviron" "$@" </dev/null >"$dir/out" 2>/dev/full ;;
        closed) "$talviron" "$@" </dev/null >"$dir/out" 2>&- ;;
    esac
    status=$?
}

# option | status with a working standard output | what it reads or edits
# (the usage text, with no argument, is status 2)
while IFS='|' read -r args good; do
    read -ra argv <<<"$args"
    fresh
    run_out file "${argv[@]}"
    check "[$args] to a file: status $good" test "$status" = "$good"
    check "[$args] to a file: output written" test -s "$dir/out"
    for how in full closed; do
        fresh
        cp "$dir/s.dsg" "$dir/before"
        run_out "$how" "${argv[@]}"
        check "[$args] stdout $how: status 1 (was $status)" test "$status" = 1
        check "[$args] stdout $how: said on stderr" grep -q 'cannot write standard output' "$dir/err"
        check "[$args] stdout $how: the save keeps its size" \
            test "$(stat -c %s "$dir/s.dsg")" = "$(stat -c %s "$dir/before")"
        check "[$args] stdout $how: no output in the save" \
            bash -c "! grep -qaE 'Health|talviron|Usage|TALVIRON v|\"file\"' '$dir/s.dsg'"
    done
done <<'TABLE'
--print s.dsg|0
--json s.dsg|0
--set health=50 s.dsg|0
--max s.dsg|0
--help|0
--version|0
|2
TABLE

# option | status with a working standard error (each writes on it)
while IFS='|' read -r args good; do
    read -ra argv <<<"$args"
    fresh
    run_err file "${argv[@]}"
    check "[$args] stderr to a file: status $good" test "$status" = "$good"
    check "[$args] stderr to a file: message written" test -s "$dir/err"
    for how in full closed; do
        fresh
        run_err "$how" "${argv[@]}"
        check "[$args] stderr $how: status 1 (was $status)" test "$status" = 1
    done
done <<'TABLE'
--bogus|2
--max s.dsg extra|2
--set health=lots s.dsg|1
--print missing.dsg|1
TABLE

echo "$passes passed, $failures failed"
test "$failures" = 0
