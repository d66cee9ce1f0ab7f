#!/usr/bin/env bash
# Runs a command on an X server of its own, as the suites that need X11 itself run, and ends whatever it
# started with it. Usage: x-server.sh COMMAND [ARGUMENT]...
set -euo pipefail
# shellcheck source=tests/e2e/display.sh
source "$(dirname "$(realpath "$0")")/display.sh"
trap end_started_processes EXIT
start_x_server -screen 0 1024x768x24 -dpi 96
status=0
DISPLAY=$x_display "$@" || status=$?
exit "$status"
