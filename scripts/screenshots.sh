#!/usr/bin/env bash
# Takes the README's screenshots of the real window under Xvfb: the start state and a shown result.
# Needs xvfb, xdotool and imagemagick; run after `make build`.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${MENSURIO_IN_XVFB:-}" ]]; then
    MENSURIO_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$0" "$@"
fi

./build/mensurio &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT
# shellcheck source=tests/e2e/input.sh
source tests/e2e/input.sh
window=$(wait_for_window mensurio 30)
sleep 0.5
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
