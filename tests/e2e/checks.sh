# Sourced by the whole-program scripts that count their checks: check WHAT COMMAND... runs one check,
# which holds when COMMAND succeeds, and counts it in checks, and in failures when it does not hold.
# shellcheck shell=bash
failures=0
checks=0
check() {
    local what=$1
    shift
    checks=$((checks + 1))
    if ! "$@"; then
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}
is() { [[ "$1" == "$2" ]]; }
contains() { [[ "$1" == *"$2"* ]]; }
lacks() { [[ "$1" != *"$2"* ]]; }
