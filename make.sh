#!/bin/sh
# The way in on a fresh Debian, where not even make is there yet: ./make.sh TARGET... installs what
# building needs when make is missing, then runs make with the same targets, each of which installs the
# rest of what it needs.
set -eu
cd "$(dirname "$0")"
if ! command -v make >/dev/null 2>&1; then
    scripts/install-deps.sh run
fi
exec make "$@"
