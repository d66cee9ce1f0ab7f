#!/usr/bin/env bash
# Runs the tests of a Windows build already made in build-windows/ under this system's Wine, installing
# what they need first: how `make windows-test-trixie` tries the program under Debian 13's Wine 10, in a
# fresh Debian 13 root that scripts/debian-root.sh --in-place enters in this very tree. The build's own
# paths are this tree's, so CTest finds every program where the build put it.
# Usage: test.sh [PRESET], PRESET windows (default) or windows-ci.
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=${1:-windows}

[[ -f build-windows/CTestTestfile.cmake ]] || {
    echo "test.sh: build-windows/ holds no tests; make windows builds them" >&2
    exit 1
}
scripts/install-deps.sh windows
echo "test.sh: $(wine --version) on Debian $(cat /etc/debian_version)" >&2
# The test preset needs no Qt, but its configure preset names one.
MENSURIO_WINDOWS_QT=${MENSURIO_WINDOWS_QT:-/nonexistent} ctest --preset "$preset" --parallel "${TEST_JOBS:-$(nproc)}"
