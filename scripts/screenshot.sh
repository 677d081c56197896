#!/usr/bin/env bash
# Takes the README's screenshot: the program under Xvfb with a generated log
# imported and "SELECT" and "Comments" checked. Installs Xvfb, xdotool and
# ImageMagick when they are missing; needs the build of setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(xvfb xdotool imagemagick)
scripts/install_missing.sh "${packages[@]}"
cmake --build build -j"$(nproc)" --target sifterra gen_trace_log >/dev/null

log=$(mktemp --suffix=.log)
build/bench/gen_trace_log --size 2M --seed 7 -o "$log"
export DISPLAY=:97
Xvfb :97 -screen 0 900x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
trap 'kill $app $xvfb 2>/dev/null; rm -f "$log"' EXIT
# The server is up once it answers.
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

build/src/app/sifterra &
app=$!
window=$(xdotool search --sync --onlyvisible --name "^Sifterra for SQL Server$" | head -1)

# The window has no other outward sign of its state, so the script waits for
# its picture: to change from what it was, then to hold still for 0.3 s.
picture() { import -window "$window" rgb:- 2>/dev/null | md5sum; }
settle() { # settle [BEFORE]: waits until the picture differs from BEFORE and holds
    local before=${1:-} now last="" still=0
    for _ in $(seq 300); do
        now=$(picture)
        if [ "$now" != "$before" ] && [ "$now" = "$last" ]; then
            ((++still >= 3)) && return 0
        else
            still=0
        fi
        last=$now
        sleep 0.1
    done
    echo "screenshot: the window did not settle" >&2
    exit 1
}

# Type the log's name into the focused "Log Filename:" box and press Import.
settle
xdotool type --delay 5 "$log"
xdotool key Tab Tab
before=$(settle && picture)
xdotool key space
settle "$before"

# Comments, then SELECT, then Filter, by their places in the window.
before=$(picture)
xdotool mousemove --window "$window" 30 56 click 1 mousemove --window "$window" 160 47 click 1
xdotool mousemove --window "$window" 440 13 click 1
settle "$before"
import -window "$window" docs/screenshot.png
