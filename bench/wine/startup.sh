#!/usr/bin/env bash
# Start-up under Wine: the Windows program's window against a one-label window built with the same static
# Qt, both started from the command line under one Wine prefix on an X server of their own, in rounds that
# alternate which of the two starts first. A start is timed from just before `wine` is run to the first
# frame the program prints (bench/wine/FrameStamp.h) and to its exit; the ratio is the median of the
# rounds' ratios, as in the Linux rows. Prints the rows and ends with status 1 where a ratio misses its
# bound. Usage: startup.sh [BUILD-FOLDER] (build-windows by default); MENSURIO_BENCH_ROUNDS sets the rounds
# (21 by default).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$here/build-windows}")
program=$build/mensurio_wine_startup_window.exe
reference=$build/mensurio_wine_reference_window.exe
for file in "$program" "$reference"; do
    [[ -f $file ]] || {
        echo "startup.sh: $file is missing; make windows builds it" >&2
        exit 1
    }
done
rounds=${MENSURIO_BENCH_ROUNDS:-21}
# The same bound as start-up on X11 and Wayland.
bound=1.25

# The tests' own X server, which picks a display no other server of the machine serves, also from a
# Debian root, and ends what the script started (the Wine server among it) when it ends.
if [[ -z "${MENSURIO_BENCH_DISPLAY:-}" ]]; then
    MENSURIO_BENCH_DISPLAY=1 exec "$here/tests/e2e/x-server.sh" "$0" "$@"
fi

wine_sh=$here/scripts/windows/wine.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# wine.sh makes the prefix and starts its server, which then stays between the starts; the first starts
# also fill the caches, so that both programs are timed from the same warm state.
for ((i = 0; i < 2; ++i)); do
    "$wine_sh" "$reference" >/dev/null 2>&1
    "$wine_sh" "$program" >/dev/null 2>&1
done
# The timed starts run Wine itself with wine.sh's prefix and settings, without its locks and checks.
# shellcheck source=scripts/cache.sh
source "$here/scripts/cache.sh"
export WINEPREFIX=${WINEPREFIX:-$cache_root/wine} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    WINEDEBUG=-all WINEARCH=win64

# One start: prints the milliseconds to the first frame and to the exit.
start() {
    local before after painted
    before=${EPOCHREALTIME/./}
    wine "$1" >"$work/output" 2>/dev/null || {
        echo "startup.sh: $1 did not end cleanly" >&2
        exit 1
    }
    after=${EPOCHREALTIME/./}
    painted=$(head -n 1 "$work/output" | tr -d '\r')
    [[ $painted =~ ^[0-9]+$ ]] && ((painted / 1000 > before)) || {
        echo "startup.sh: $1 did not print the moment of a first frame after its start" >&2
        exit 1
    }
    echo "$(((painted / 1000 - before))) $((after - before))"
}

: >"$work/rounds"
for ((i = 0; i < rounds; ++i)); do
    if ((i % 2 == 0)); then
        reference_times=$(start "$reference")
        program_times=$(start "$program")
    else
        program_times=$(start "$program")
        reference_times=$(start "$reference")
    fi
    read -r program_frame program_exit <<<"$program_times"
    read -r reference_frame reference_exit <<<"$reference_times"
    echo "$program_frame $reference_frame $program_exit $reference_exit" >>"$work/rounds"
done

echo "Start-up under $(wine --version), $rounds alternating rounds under one prefix:"
awk -v bound="$bound" '
    function median(values, n,    i, j, t) {
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && values[j - 1] > values[j]; --j) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
        return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
    }
    { for (k = 1; k <= 4; ++k) column[k, NR] = $k; n = NR }
    END {
        missed = 0
        printf "| %-40s | %10s | %10s | %-20s | %5s | %5s | %-6s |\n", "goal", "measured", "reference", "reference", "ratio", "bound", "result"
        split("start-up to first frame, Wine|start-up to exit after it, Wine", goal, "|")
        for (g = 0; g < 2; ++g) {
            for (i = 1; i <= n; ++i) {
                measured[i] = column[1 + 2 * g, i] / 1000; reference[i] = column[2 + 2 * g, i] / 1000
                ratio[i] = measured[i] / reference[i]
            }
            r = median(ratio, n)
            result = r <= bound ? "pass" : "MISSED"
            if (r > bound) missed = 1
            printf "| %-40s | %7.1f ms | %7.1f ms | %-20s | %5.2f | %5.2f | %-6s |\n", goal[g + 1], median(measured, n), median(reference, n), "one-label Qt window", r, bound, result
        }
        exit missed
    }' "$work/rounds"
