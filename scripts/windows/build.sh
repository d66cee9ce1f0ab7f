#!/usr/bin/env bash
# Cross-builds the Windows program and its installer, build-windows/mensurio.exe and
# build-windows/Mensurio-<version>-x64.msi, building Windows' Qt first if the cache lacks it; with `test`
# also runs their tests under Wine. Usage: build.sh [PRESET] [test], PRESET windows (default) or windows-ci.
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=${1:-windows}

MENSURIO_WINDOWS_QT=$(scripts/windows/build-qt.sh)
export MENSURIO_WINDOWS_QT
cmake --preset "$preset"
cmake --build --preset "$preset"
if [[ ${2:-} == test ]]; then
    ctest --preset "$preset"
fi
