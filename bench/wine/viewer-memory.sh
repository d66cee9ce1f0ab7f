#!/usr/bin/env bash
# The viewer's memory under Wine: the Windows build opens a 200 MB file of records in the viewer and
# closes it (bench/wine/viewer_memory.cpp), in runs of their own process, on Qt's offscreen platform as
# the Linux row runs; the row is the most that a run's close left of the working set over what it was
# before the open, against 1 MiB. Prints the row and ends with status 1 where it misses. Usage:
# viewer-memory.sh [BUILD-FOLDER] (build-windows by default); MENSURIO_BENCH_ROUNDS sets the runs (3 by
# default).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$here/build-windows}")
program=$build/mensurio_wine_viewer_memory.exe
[[ -f $program ]] || {
    echo "viewer-memory.sh: $program is missing; make windows builds it" >&2
    exit 1
}
runs=${MENSURIO_BENCH_ROUNDS:-3}
bound=1

work=$(mktemp)
trap 'rm -f "$work"' EXIT
for ((i = 0; i < runs; ++i)); do
    QT_QPA_PLATFORM=offscreen "$here/scripts/windows/wine.sh" "$program" 2>/dev/null >>"$work" || {
        echo "viewer-memory.sh: the viewer's run under Wine failed" >&2
        exit 1
    }
done

echo "The viewer's memory under $(WINEDEBUG=-all wine --version), $runs runs of their own:"
awk -v bound="$bound" '
    { left = $3 - $1; if (NR == 1 || left > worst) worst = left; if (NR == 1 || $2 - $1 > peak) peak = $2 - $1 }
    END {
        printf "| %-50s | %9s | %9s | %-20s | %5s | %5s | %-6s |\n", "goal", "measured", "reference", "reference", "ratio", "bound", "result"
        printf "| %-50s | %5.1f MiB | %5.1f MiB | %-20s | %5.2f | %5.2f | %-6s |\n", "viewer, memory left after closing, 200 MB, Wine", worst, 1, "1 MiB", worst, bound, worst <= bound ? "pass" : "MISSED"
        printf "(the text took %.1f MiB of the working set while shown)\n", peak
        exit worst > bound
    }' "$work"
