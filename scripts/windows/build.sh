#!/usr/bin/env bash
# Cross-builds the Windows program and its installer, build-windows/mensurio.exe and
# build-windows/Mensurio-<version>-x64.msi, building Windows' Qt first if the cache lacks it; with `test`
# also runs their tests under Wine, with `bench` measures start-up and the viewer's memory under Wine
# (bench/wine/startup.sh and viewer-memory.sh).
# Usage: build.sh [PRESET] [test | bench], PRESET windows (default) or windows-ci.
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=${1:-windows}

# Windows' Qt is built from the host's own qt6-base source, and only Debian 12's Qt 6.4 builds for Windows
# with what the program needs: Debian 13's Qt 6.8.2 stops in its Windows font database with mingw-w64. On
# any other host both are built in a fresh Debian 12 root, in this very tree and with the cache outside the
# clone bound into it, so the same packages give the same bytes as on a Debian 12 machine.
release=$(cat /etc/debian_version 2>/dev/null || echo unknown)
if [[ $release != 12.* ]]; then
    echo "build.sh: this system is Debian $release; building in a Debian 12 (bookworm) root" >&2
    passed=()
    [[ -z "${SOURCE_DATE_EPOCH:-}" ]] || passed=(SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH")
    [[ -z "${MENSURIO_JOBS:-}" ]] || passed+=(MENSURIO_JOBS="$MENSURIO_JOBS")
    [[ -z "${TEST_JOBS:-}" ]] || passed+=(TEST_JOBS="$TEST_JOBS")
    [[ -z "${MENSURIO_BENCH_ROUNDS:-}" ]] || passed+=(MENSURIO_BENCH_ROUNDS="$MENSURIO_BENCH_ROUNDS")
    exec scripts/debian-root.sh --in-place --cache bookworm env "${passed[@]}" scripts/windows/build.sh "$@"
fi

MENSURIO_WINDOWS_QT=$(scripts/windows/build-qt.sh)
export MENSURIO_WINDOWS_QT
# CMake keeps the folders of the Qt a build folder was first configured with, so a build folder made with
# another Windows Qt is configured afresh.
fresh=()
if [[ -f build-windows/CMakeCache.txt ]] &&
    ! grep -qxF "Qt6Core_DIR:PATH=$MENSURIO_WINDOWS_QT/lib/cmake/Qt6Core" build-windows/CMakeCache.txt; then
    fresh=(--fresh)
fi
cmake --preset "$preset" "${fresh[@]}"
cmake --build --preset "$preset"
case ${2:-} in
test) ctest --preset "$preset" --parallel "${TEST_JOBS:-$(nproc)}" ;;
bench)
    # Both tables, whichever misses.
    status=0
    bench/wine/startup.sh build-windows || status=$?
    bench/wine/viewer-memory.sh build-windows || status=$?
    exit "$status"
    ;;
esac
