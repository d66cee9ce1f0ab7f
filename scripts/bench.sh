#!/usr/bin/env bash
# Runs every benchmark and prints one table of ratios, each goal against its reference in the same run.
# `make bench` builds first and then runs this. Start-up is measured where users run the program: on X11,
# under Xvfb when no display is set, and on Wayland, on a headless Weston that this script starts and
# ends. Arguments go to the harness: --runs N (runs per median, default 7), --only
# start-up|viewer|save|reader. MENSURIO_BUILD names another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."

harness=${MENSURIO_BUILD:-build}/bench/mensurio_bench
if [[ ! -x "$harness" ]]; then
    echo "bench: $harness is missing; 'make bench' installs the benchmark library and builds it" >&2
    exit 1
fi

# shellcheck source=scripts/weston.sh
source scripts/weston.sh
weston_pid="" runtime=""
stop_weston() {
    [[ -n "$weston_pid" ]] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    [[ -n "$runtime" ]] && rm -rf "$runtime"
    return 0
}
trap stop_weston EXIT
# A signal ends the script through its exit, so Weston ends with it.
trap "exit 130" INT TERM

if [[ -z "${WAYLAND_DISPLAY:-}" ]]; then
    if ! command -v weston >/dev/null; then
        echo "bench: weston is missing, so start-up on Wayland cannot be measured; scripts/install-deps.sh test installs it" >&2
        exit 1
    fi
    runtime=$(mktemp -d)
    socket="mensurio-bench-$$"
    start_weston "$runtime" "$socket" "$runtime/weston.log" || {
        echo "bench: Weston did not open its socket within 60 s" >&2
        exit 1
    }
    export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket"
fi

status=0
if [[ -z "${DISPLAY:-}" ]]; then
    if ! command -v Xvfb >/dev/null; then
        echo "bench: Xvfb is missing, so start-up on X11 cannot be measured; scripts/install-deps.sh test installs it" >&2
        exit 1
    fi
    # shellcheck source=tests/e2e/display.sh
    source tests/e2e/display.sh
    trap 'stop_weston; end_started_processes' EXIT
    start_x_server -screen 0 1024x768x24 -dpi 96
    DISPLAY=$x_display "$harness" "$@" || status=$?
else
    "$harness" "$@" || status=$?
fi
exit "$status"
