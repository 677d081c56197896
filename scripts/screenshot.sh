#!/usr/bin/env bash
# Takes the README's screenshot: the program under Xvfb with a generated log
# imported and "SELECT" and "Comments" checked. Needs xvfb, xdotool and
# ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp --suffix=.log)
python3 ../shared/tools/gen_trace_log.py --size 2M --seed 7 -o "$log" -q
export DISPLAY=:97
Xvfb :97 -screen 0 900x480x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$log"' EXIT
sleep 1
build/src/app/sifterra &
app=$!
sleep 2
xdotool type --delay 5 "$log"
xdotool key Tab Tab space
sleep 2
window=$(xdotool search --name "Sifterra for SQL Server" | head -1)
# Comments, then SELECT, by their places in the window.
xdotool mousemove --window "$window" 30 56 click 1 mousemove --window "$window" 160 47 click 1
xdotool mousemove --window "$window" 440 13 click 1
sleep 2
import -window root -crop 751x378+0+0 docs/screenshot.png
kill $app
