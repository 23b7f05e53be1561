#!/usr/bin/env bash
# make bench: the in-process benchmarks, the pty measurements (with hexedit
# beside them when it is installed), system calls per redraw, start-up time,
# peak memory and binary size, as tables on standard output.
# Usage: bench/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
talviron=$build/talviron
fixture=$here/tests/fixtures/doom1-e1m1.dsg
work=$(mktemp -d "$build/run.XXXXXX")  # on the disk, not tmpfs: writes are flushed
trap 'rm -rf "$work"' EXIT

echo "## Machine"
echo
echo "- $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GiB"
echo "- $(uname -sr); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

echo "## In-process (Google Benchmark)"
echo
(cd "$work" && "$build/editor_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null)
echo

# A freshly linked binary's pages are dirty in the page cache until written
# back, and smaps counts them as Private_Dirty of every process mapping them.
sync "$talviron"

echo "## Through an 80x50 pseudo-terminal"
echo
hexedit=$(command -v hexedit || true)
"$build/pty_measure" measure "$talviron" "$fixture" $hexedit
echo

echo "## Start-up beside hexedit (40 starts each, in turn)"
echo
if [ -n "$hexedit" ]; then
    cp "$fixture" "$work/startup.dsg"
    "$build/pty_measure" startup 40 "$talviron" "$work/startup.dsg" "$hexedit"
    echo
    echo "Goals: start-up time ratio ≤ 1.0, Private_Dirty ratio ≤ 1.25 (both talviron/hexedit, p50)."
else
    echo "(hexedit is not installed: apt-get install hexedit)"
fi
echo

echo "## System calls of one status-screen redraw (strace -c -f)"
echo
if command -v strace >/dev/null; then
    count() {  # KEYS -> "syscall calls" lines
        cp "$fixture" "$work/s.dsg"
        "$build/pty_measure" run "$1" -- strace -f -c -o "$work/strace.txt" \
            -e trace=openat,read,pread64,write,pwrite64,close "$talviron" "$work/s.dsg" >/dev/null
        awk '$NF ~ /^(openat|read|pread64|write|pwrite64|close)$/ { print $NF, ($5 ~ /^[0-9]+$/ && NF == 6) ? $4 : $4 }' "$work/strace.txt"
    }
    # Ten times C then Escape: each Escape ends the field menu with one redraw
    # and nothing else touches the file.
    base=$(count "Q")
    redraws=$(count "$(printf 'C{Esc}%.0s' $(seq 10))Q")
    echo "| system call | per redraw |"
    echo "|-------------|-----------:|"
    for call in openat pread64 read write close; do
        b=$(awk -v c=$call '$1 == c {print $2}' <<<"$base"); b=${b:-0}
        r=$(awk -v c=$call '$1 == c {print $2}' <<<"$redraws"); r=${r:-0}
        echo "| $call | $(awk -v b="$b" -v r="$r" 'BEGIN {printf "%.1f", (r - b) / 10}') |"
    done
else
    echo "(strace is not installed: apt-get install strace)"
fi
echo

echo "## Many files: 1,000 real saves in one run, beside cat"
echo
# The fixtures copied in turn to 1,000 files on the disk; each command the
# best of 5 runs, the files in the page cache (cat reads them first).
many=$work/many
mkdir -p "$many"
fixtures=("$here"/tests/fixtures/*.dsg)
for i in $(seq 0 999); do cp "${fixtures[$((i % ${#fixtures[@]}))]}" "$many/save$i.dsg"; done
best_ms() {  # command... -> the best wall time of 5 runs, in milliseconds
    local best=""
    for _ in 1 2 3 4 5; do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        local ms=$(((end - start) / 1000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    awk -v us="$best" 'BEGIN {printf "%.1f", us / 1000}'
}
cat "$many"/*.dsg >/dev/null
cat_ms=$(best_ms cat "$many"/*.dsg)
json_ms=$(best_ms "$talviron" --json "$many"/*.dsg)
list_ms=$(best_ms "$talviron" --list "$many")
check_ms=$(best_ms "$talviron" --check "$many"/*.dsg)
echo "| command (1,000 saves, $(du -sk "$many" | cut -f1) KiB) | best of 5 | ÷ cat (goal ≤ 3) |"
echo "|---|---:|---:|"
echo "| cat FILES | $cat_ms ms | 1 |"
for row in "talviron --json FILES:$json_ms" "talviron --list DIR:$list_ms" "talviron --check FILES:$check_ms"; do
    echo "| ${row%%:*} | ${row##*:} ms | $(awk -v a="${row##*:}" -v c="$cat_ms" 'BEGIN {printf "%.2f", a / c}') |"
done
echo
echo "## What is read, and the system calls, beside cat, ls -lt and hexedit"
echo
"$here/bench/reads.sh" "$build/pty_measure" "$talviron" "$work"
echo
echo "## Start-up, memory, size"
echo
cp "$fixture" "$work/s.dsg"
if [ -x /usr/bin/time ]; then
    "$build/pty_measure" run "Q" -- /usr/bin/time -v -o "$work/time.txt" "$talviron" "$work/s.dsg" >/dev/null
    echo "- peak memory (maximum resident set size): $(awk -F': ' '/Maximum resident/ {print $2}' "$work/time.txt") KiB"
    # The floor: the same binary's shared libraries, loaded and relocated, before any work.
    /usr/bin/time -o "$work/floor.txt" -f %M "$talviron" --version >/dev/null
    echo "- the same for talviron --version (the libraries alone): $(cat "$work/floor.txt") KiB"
else
    echo "- peak memory: /usr/bin/time is not installed (apt-get install time)"
fi
echo "- binary size: $(stat -c %s "$talviron") bytes ($(size "$talviron" | awk 'NR == 2 {print $1 " text, " $2 " data, " $3 " bss"}'))"
echo "- start-up to the full screen: see \"Start-up paint\" above (TALVIRON_BANNER_MS=0)"
echo

# Peak memory must not grow with the file: a DOOM 1.9 header on sparse files
# of 16 MiB and 2 GiB (the body search reads all of them), goal under 8 MiB.
echo "## Peak memory by file size (VmHWM, goal < 8 MiB)"
echo
if [ -x /usr/bin/time ]; then
    echo "| file | talviron --json | status screen (Q) |"
    echo "|------|----------------:|------------------:|"
    for size in 16M 2G; do
        big=$work/big-$size.dsg
        truncate -s "$size" "$big"
        dd if="$fixture" of="$big" bs=1 count=1254 conv=notrunc status=none
        /usr/bin/time -o "$work/json.txt" -f %M "$talviron" --json "$big" >/dev/null
        "$build/pty_measure" run "Q" -- /usr/bin/time -o "$work/screen.txt" -f %M "$talviron" "$big" >/dev/null
        echo "| $size sparse | $(cat "$work/json.txt") KiB | $(tail -n 1 "$work/screen.txt") KiB |"
        rm -f "$big"
    done
else
    echo "(/usr/bin/time is not installed: apt-get install time)"
fi
