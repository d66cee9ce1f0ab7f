#!/usr/bin/env bash
# Runs every benchmark and prints one table of ratios, each goal against its reference in the same run.
# `make bench` builds first and then runs this. Under Xvfb when it is installed and no display is set,
# so start-up is measured on X11 as well as on the offscreen platform. Arguments go to the harness:
# --runs N (runs per median, default 7), --only start-up|viewer|save|reader. MENSURIO_BUILD names another
# build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."

harness=${MENSURIO_BUILD:-build}/bench/mensurio_bench
if [[ ! -x "$harness" ]]; then
    echo "bench: $harness is missing; build first with 'make build'" >&2
    exit 1
fi
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$harness" "$@"
fi
exec "$harness" "$@"
