#!/usr/bin/env bash
# doc/screenshot.png: the status screen in a real terminal (tmux, 80x50),
# captured with its colours, turned into HTML by aha and shot by headless
# Chromium. Needs the Debian packages tmux, aha and chromium.
# Usage: doc/make-screenshot.sh TALVIRON OUTPUT.png
set -euo pipefail
talviron=$(realpath "${1:?usage: make-screenshot.sh TALVIRON OUTPUT.png}")
output=$(realpath -m "${2:?usage: make-screenshot.sh TALVIRON OUTPUT.png}")
here=$(cd "$(dirname "$0")/.." && pwd)
sample=$here/samples/doom1-e1m1.dsg
[ -f "$sample" ] || sample=$here/tests/fixtures/doom1-e1m1.dsg
for tool in tmux aha chromium; do
    command -v "$tool" >/dev/null || { echo "make-screenshot: $tool is missing (apt-get install -y $tool)" >&2; exit 1; }
done

work=$(mktemp -d)
socket=$work/tmux.sock
cleanup() {
    tmux -S "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp "$sample" "$work/doomsav0.dsg"  # the sample itself is never opened

tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 50 \
    "cd '$work' && TERM=xterm-256color LC_ALL=C.UTF-8 TALVIRON_BANNER_MS=0 '$talviron' doomsav0.dsg"
# The screen is complete once the command prompt is on row 48.
for _ in $(seq 100); do
    if tmux -S "$socket" capture-pane -p | grep -q "<Q>uit:"; then break; fi
    sleep 0.1
done
tmux -S "$socket" capture-pane -p | grep -q "<Q>uit:" || { echo "make-screenshot: the status screen did not appear" >&2; exit 1; }
tmux -S "$socket" capture-pane -e -p >"$work/screen.ansi"

aha --black --title "TALVIRON" <"$work/screen.ansi" >"$work/screen.html"
# A fixed monospace font and no page margins, so the window fits 80x50 cells.
sed -i 's|</head>|<style>body{margin:0;padding:10px}pre{margin:0;font-family:"DejaVu Sans Mono",monospace;font-size:14px;line-height:17px}</style></head>|' "$work/screen.html"

sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)  # Chromium refuses to run as root with its sandbox
chromium --headless "${sandbox[@]}" --disable-gpu --hide-scrollbars --window-size=695,870 \
    --screenshot="$output" "file://$work/screen.html" >/dev/null 2>&1
[ -s "$output" ] || { echo "make-screenshot: chromium made no picture" >&2; exit 1; }
echo "wrote $output"
