#!/bin/sh
# Runs a test suite as a user without root, since root writes into any folder and so never meets the
# faults a user meets: as nobody when the tests run as root (CI does), as the current user otherwise.
# Usage: as-nobody.sh SUITE [ARGUMENTS...]
set -eu
suite=$1
shift
if [ "$(id -u)" != 0 ]; then
    exec "$suite" "$@"
fi
# The build folder may lie where nobody cannot reach it, so the suite runs from a copy in a folder of
# its own under /tmp, with a home and temporary folder that nobody owns.
place=$(mktemp -d /tmp/mensurio-as-nobody.XXXXXX)
trap 'rm -rf "$place"' EXIT
trap 'exit 130' INT TERM
chmod 755 "$place"
cp "$suite" "$place/suite"
chmod 755 "$place/suite"
mkdir -m 700 "$place/home"
chown nobody:nogroup "$place/home"
cd "$place/home"
status=0
HOME="$place/home" TMPDIR="$place/home" XDG_RUNTIME_DIR="$place/home" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$place/suite" "$@" || status=$?
exit "$status"
