#!/usr/bin/env bash
# Takes the README's screenshots of the real window under Xvfb: the start state and a shown result.
# Needs xvfb, xdotool and imagemagick; run after `make build`.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=tests/e2e/display.sh
source tests/e2e/display.sh
trap end_started_processes EXIT
start_x_server -screen 0 1024x768x24 -dpi 96
export DISPLAY=$x_display

./build/mensurio &
# shellcheck source=tests/e2e/input.sh
source tests/e2e/input.sh
window=$(wait_for_window mensurio 60)
wait_until painted "$window"
shot() { import -window "$window" "$1"; }
pick() {
    click "$1" "$2"
    xdotool key Home
    if (($3 > 0)); then xdotool key --repeat "$3" Down; fi
    xdotool key Return
    sleep 0.3
}

shot docs/screenshot-start.png
click 30 112                # men
pick 90 172 4               # shoes
pick 90 237 2               # EU
pick 90 304 5               # 42
pick 90 370 0               # US
click 286 372               # translate
xdotool mousemove --window "$window" 200 300
sleep 0.3
shot docs/screenshot-result.png
