#!/usr/bin/env bash
# Cross-builds the Windows program and its installer, build-windows/mensurio.exe and
# build-windows/Mensurio-<version>-x64.msi, building Windows' Qt first if the cache lacks it; with `test`
# also runs their tests under Wine. Usage: build.sh [PRESET] [test], PRESET windows (default) or windows-ci.
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=${1:-windows}

# Windows' Qt is built from the host's own qt6-base source, and only Debian 12's Qt 6.4 builds for Windows
# with what the program needs: Debian 13's Qt 6.8.2 stops in its Windows font database with mingw-w64.
release=$(cat /etc/debian_version 2>/dev/null || echo unknown)
if [[ $release != 12.* ]]; then
    echo "build.sh: the Windows build runs on a Debian 12 (bookworm) machine, whose Qt 6.4 it cross-builds;" \
        "this system is Debian ${release}" >&2
    exit 1
fi

MENSURIO_WINDOWS_QT=$(scripts/windows/build-qt.sh)
export MENSURIO_WINDOWS_QT
cmake --preset "$preset"
cmake --build --preset "$preset"
if [[ ${2:-} == test ]]; then
    ctest --preset "$preset"
fi
