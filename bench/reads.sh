#!/usr/bin/env bash
# What the program reads and how many system calls it makes, each figure
# beside its goal, measured against cat, ls -lt and hexedit in the same run.
# Usage: bench/reads.sh PTY_MEASURE TALVIRON WORK_DIR
# (run.sh calls it; needs strace, /usr/bin/time and hexedit).
set -euo pipefail
pty=${1:?usage: bench/reads.sh PTY_MEASURE TALVIRON WORK_DIR}
talviron=${2:?}
work=${3:?}
here=$(cd "$(dirname "$0")/.." && pwd)
fixture=$here/tests/fixtures/doom1-e1m1.dsg
for tool in strace /usr/bin/time hexedit; do
    if ! command -v "$tool" >/dev/null; then
        echo "($tool is not installed: the read figures need strace, time and hexedit)"
        exit 0
    fi
done
hexedit=$(command -v hexedit)
size_of() { stat -c %s "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", b == 0 ? 0 : a / b}'; }

# Bytes read from files whose name holds $2, in strace -y output $1.
bytes_read() {
    awk -v name="$2" '$0 ~ /^[0-9]+ +(pread64|read)\(/ && index($0, name) > 0 {
        n = $NF; if (n ~ /^[0-9]+$/) total += n } END {printf "%.0f\n", total}' "$1"
}
# System calls in strace -f output $1 (not counting signals and exits).
calls() { grep -cvE '^[0-9]+ +(\+\+\+|---)' "$1" || true; }
# System calls until the program first waits for a key: those before the
# read that brings the first key (the paint is done by then).
calls_to_paint() {
    awk '/^[0-9]+ +(\+\+\+|---)/ {next}
         /^[0-9]+ +read\(0</ && $NF + 0 > 0 {print n; found = 1; exit}
         {n++} END {if (!found) print n}' "$1"
}
traced() {  # KEYS OUT COMMAND... : run COMMAND under strace -f -y in the pty
    local keys=$1 out=$2
    shift 2
    "$pty" run "$keys" -- strace -f -y -o "$out" "$@" >/dev/null
}

echo "| figure | talviron | beside | ratio | goal |"
echo "|---|---:|---:|---:|---|"

# A redraw: ten times C then Escape, each Escape one redraw, less a run of Q.
cp "$fixture" "$work/r.dsg"
traced "Q" "$work/q.txt" "$talviron" "$work/r.dsg"
traced "$(printf 'C{Esc}%.0s' $(seq 10))Q" "$work/r10.txt" "$talviron" "$work/r.dsg"
per=$(awk -v a="$(bytes_read "$work/r10.txt" r.dsg)" -v b="$(bytes_read "$work/q.txt" r.dsg)" \
    'BEGIN {printf "%.0f", (a - b) / 10}')
echo "| a status-screen redraw: bytes read of the save ($(size_of "$work/r.dsg") bytes) | $per | $(size_of "$work/r.dsg") (cat) | $(ratio "$per" "$(size_of "$work/r.dsg")") | the records and what the rows show |"

# Start-up: system calls before the first paint, beside hexedit's.
cp "$fixture" "$work/h.dsg"
traced "$(printf "\030")" "$work/hex.txt" "$hexedit" "$work/h.dsg"
t=$(calls_to_paint "$work/q.txt")
h=$(calls_to_paint "$work/hex.txt")
echo "| start-up: system calls before the first paint | $t | $h (hexedit) | $(ratio "$t" "$h") | ≤ 120 |"
t=$(bytes_read "$work/q.txt" r.dsg)
echo "| start-up: bytes read of the save | $t | $(size_of "$work/r.dsg") (cat) | $(ratio "$t" "$(size_of "$work/r.dsg")") | – |"

# --set health=150 on a real save and on a 64 MiB one (the body found once).
for kind in real big; do
    cp "$fixture" "$work/set.dsg"
    [ "$kind" = big ] && truncate -s 64M "$work/set.dsg" && printf '\x1d' | dd of="$work/set.dsg" bs=1 seek=$((64 * 1024 * 1024 - 1)) conv=notrunc status=none
    strace -f -y -o "$work/set.txt" "$talviron" --set health=150 "$work/set.dsg" >/dev/null 2>&1 || true
    s=$(size_of "$work/set.dsg")
    b=$(bytes_read "$work/set.txt" set.dsg)
    echo "| --set health=150 ($kind save, $s bytes): bytes read | $b | $s (cat) | $(ratio "$b" "$s") | ≤ 1.1 |"
    after=$(awk -v name=set.dsg '/^[0-9]+ +(\+\+\+|---)/ {next} $2 !~ /^execve/ && index($0, name) > 0 {on = 1} on {n++} END {print n + 0}' "$work/set.txt")
    echo "| --set health=150 ($kind save): system calls, all / from the first on the save | $(calls "$work/set.txt") / $after | | | ≤ 40 |"
done

# --list of a folder with a large file that is no save: one header read.
mkdir -p "$work/iso"
cp "$fixture" "$work/iso/doomsav0.dsg"
truncate -s 1G "$work/iso/disc.iso"
strace -f -y -o "$work/iso.txt" /usr/bin/time -o "$work/iso-time.txt" -f '%e %M' \
    "$talviron" --list "$work/iso" >/dev/null 2>&1 || true
b=$(bytes_read "$work/iso.txt" disc.iso)
read -r secs kb <"$work/iso-time.txt"
echo "| --list of a folder with a 1 GiB .iso: bytes read of it | $b | 1073741824 (cat) | $(ratio "$b" 1073741824) | one header read |"
echo "| the same: wall time, peak memory | $secs s, $kb KiB | | | < 32 MiB |"
rm -f "$work/iso/disc.iso"

# --list of 1,000 saves beside ls -lt, and what it reads of them.
many=$work/many
if [ -d "$many" ]; then
    best_ms() {
        local best=""
        for _ in 1 2 3 4 5; do
            local start end ms
            start=$(date +%s%N)
            "$@" >/dev/null 2>&1 || true
            end=$(date +%s%N)
            ms=$(((end - start) / 1000))
            if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
        done
        awk -v us="$best" 'BEGIN {printf "%.1f", us / 1000}'
    }
    l=$(best_ms "$talviron" --list "$many")
    ls_ms=$(best_ms ls -lt "$many")
    echo "| --list of 1,000 saves: best of 5 | $l ms | $ls_ms ms (ls -lt) | $(ratio "$l" "$ls_ms") | ≤ 4.5 |"
    strace -f -y -o "$work/many.txt" "$talviron" --list "$many" >/dev/null 2>&1 || true
    strace -f -o "$work/many-ls.txt" ls -lt "$many" >/dev/null 2>&1 || true
    total=$(du -sb "$many" | cut -f1)
    b=$(bytes_read "$work/many.txt" "$many/")
    echo "| --list of 1,000 saves: bytes read | $b | $total (cat) | $(ratio "$b" "$total") | the header and the records (DSDA-Doom's save version 5: and the bodies) |"
    t=$(calls "$work/many.txt")
    c=$(calls "$work/many-ls.txt")
    echo "| --list of 1,000 saves: system calls | $t | $c (ls -lt) | $(ratio "$t" "$c") | – |"
fi

# Peak memory for a 2 GiB file: a DOOM 1.9 save's head on a sparse file.
big=$work/big.dsg
truncate -s 2G "$big"
dd if="$fixture" of="$big" bs=1 count=1254 conv=notrunc status=none
for args in "--check" "--json" "--print" "--list"; do
    target=$big
    [ "$args" = --list ] && target=$work/bigdir && mkdir -p "$target" && mv "$big" "$target/" && big=$target/big.dsg
    if [ "$args" = --json ] || [ "$args" = --print ]; then set -- "$big" "$fixture"; else set -- "$target"; fi
    /usr/bin/time -o "$work/mem.txt" -f '%M %e' "$talviron" $args "$@" >/dev/null 2>&1 || true
    read -r kb secs < <(tail -n 1 "$work/mem.txt")
    echo "| $args of a 2 GiB file: peak memory | $kb KiB ($secs s) | | | < 32768 KiB |"
done
rm -rf "$work/bigdir" "$big"

# --check of 2 GiB files: a real save with 2 GiB appended (the engines load
# it; the bytes after the end marker are a warning), DOOM 1.9's and
# DSDA-Doom 0.29's (whose end marker is looked for from the file's end), and
# a 2 GiB file that is no save. Peak memory and the bytes read of the file.
for kind in doom19 dsda029 nonsave; do
    big=$work/big-$kind.dsg
    case $kind in
        doom19) cp "$fixture" "$big" ;;
        dsda029) cp "$here/tests/fixtures/dsda029-map01.dsg" "$big" ;;
        nonsave) : >"$big" ;;
    esac
    truncate -s +2G "$big"
    strace -f -y -o "$work/big.txt" /usr/bin/time -o "$work/mem.txt" -f '%M %e' \
        "$talviron" --check "$big" >"$work/big-out.txt" 2>&1 || true
    read -r kb secs < <(tail -n 1 "$work/mem.txt")
    b=$(bytes_read "$work/big.txt" "big-$kind.dsg")
    how=$(grep -q 'walked with the map' "$work/big-out.txt" && echo "with the map" || echo "without the map")
    [ "$kind" = nonsave ] && how="not a save"
    s=$(size_of "$big")
    echo "| --check of a $kind save + 2 GiB appended ($how): peak memory, time | $kb KiB ($secs s) | | | < 32768 KiB |" |
        sed 's/a nonsave save + 2 GiB appended/a 2 GiB file that is no save/'
    echo "| the same: bytes read of it ($s bytes) | $b | $s (cat) | $(ratio "$b" "$s") | – |"
    rm -f "$big"
done
