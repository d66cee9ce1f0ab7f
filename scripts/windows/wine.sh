#!/bin/sh
# Runs a Windows program under Wine, the way the build runs its tests: `wine.sh PROGRAM.exe ARGS...`.
# A POSIX shell, since bash complains about the tests' locale where the system has not made it.
#
# The Wine prefix is the project's own, beside the Windows Qt in the cache (WINEPREFIX names another). It
# is made once, without the .NET and browser add-ons Wine would offer to download, and what is installed
# into it makes no menu entries on this desktop. Its server is started here, cut off from our output, and
# kept running between programs: one started by a program would keep the caller's pipe open after the
# program ends, and ctest would wait for it.
set -eu

# shellcheck source=scripts/cache.sh
. "$(dirname "$0")/../cache.sh"
export WINEPREFIX="${WINEPREFIX:-$cache_root/wine}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win64
# Without a console Qt would send test results and its messages to the debugger instead of the output.
export QT_FORCE_STDERR_LOGGING=1
# Wine keeps the QT_ variables of this side from Windows programs, and gives them WINEQT_ ones under the
# names without WINE.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\$$name\""
done

# Wine names files in the C library's character set, which is ASCII where the locale asked for is not
# made, as Debian makes none but C.UTF-8 unless told: such a locale is made for Wine alone, in the cache.
wanted=${LC_ALL:-${LANG:-}}
made=""
case $wanted in
*_*.UTF-8 | *_*.utf8)
    if ! locale -a 2>/dev/null | grep -qix "${wanted%.*}.utf8"; then
        export LOCPATH="$cache_root/locales"
        made=$LOCPATH/$wanted
    fi
    ;;
esac

mkdir -p "$(dirname "$WINEPREFIX")"
(
    # Tests start in parallel; one of them makes the prefix and starts the server, the others wait.
    flock 9
    if [ -n "$made" ] && [ ! -d "$made" ]; then
        mkdir -p "$LOCPATH"
        localedef -i "${wanted%%.*}" -f UTF-8 "$made.partial" && mv "$made.partial" "$made"
    fi
    if [ ! -f "$WINEPREFIX/.mensurio-ready" ]; then
        setsid wineboot --init </dev/null >/dev/null 2>&1 9>&-
        # wineboot's server ends with its last program and writes the registry out as it does.
        wineserver -w
        touch "$WINEPREFIX/.mensurio-ready"
    fi
    # Debian's Wine does not find its own fonts (Tahoma, the dialog font), and message boxes would fall
    # back to a serif face: the prefix gets them, as a Wine of its own would have them.
    if [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/tahoma.ttf" ]; then
        cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
    # A minute after the last program ends the server ends too; 2 means it is running already.
    status=0
    setsid wineserver -p60 </dev/null >/dev/null 2>&1 9>&- || status=$?
    [ "$status" = 0 ] || [ "$status" = 2 ]
) 9>"$WINEPREFIX.lock"

# The first program after the server starts also starts Wine's own services, which keep the output they
# were given open until the server ends; so the program writes into files, which are then passed on.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
status=0
wine "$@" >"$output" 2>"$errors" || status=$?
cat "$output"
cat "$errors" >&2
exit "$status"
