#!/usr/bin/env bash
# What a newcomer types on a fresh machine, in the README's order, each as it is typed: the run command,
# which installs the run purpose alone, builds and starts the window; the formatting check; and the test
# command in the same build folder. `make test-trixie` and `make test-unstable` run it in a fresh root.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "first-commands: $*" >&2
    exit 1
}
# No test tool is there yet, so the window is shown on Qt's offscreen platform, found among the processes
# by its program file (a minimal root has no pgrep, and /proc shows the machine's other programs too), and
# ended once it has stayed up for a moment.
program=$PWD/build/mensurio
window_process() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        if [[ "$(readlink "$exe" 2>/dev/null)" == "$program" ]]; then
            basename "$(dirname "$exe")"
            return 0
        fi
    done
    return 1
}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
(QT_QPA_PLATFORM=offscreen ./make.sh run 2>&1 | tee "$log") &
make_pid=$!
pid=""
# Installing and building take minutes on a small machine; a failed step ends make before any window.
while [[ -z "$pid" ]] && kill -0 "$make_pid" 2>/dev/null; do
    sleep 1
    pid=$(window_process) || pid=""
done
[[ -n "$pid" ]] || { wait "$make_pid" || true; fail "./make.sh run ended without starting the window"; }
sleep 3
kill -0 "$pid" 2>/dev/null || fail "the window ended by itself within 3 s of its start"
kill "$pid"
wait "$make_pid" || true
# apt's errors before an install that then went through, as from package lists that were never fetched,
# are what a newcomer reads first.
if grep '^E: ' "$log" >&2; then
    fail "./make.sh run printed the errors above"
fi
for package in libfuse3-dev libsm-dev xvfb clang-format libbenchmark-dev; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        fail "./make.sh run installed $package, which only other commands need"
    fi
done
echo "first-commands: ./make.sh run installed the run purpose alone, built and started the window"
./make.sh format-check
./make.sh test
