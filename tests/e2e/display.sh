# Sourced first by the scripts that show the program on an X server of their own: start_x_server starts
# Xvfb on a display it picks itself, start_session_bus a desktop's session bus, and end_started_processes,
# which the script's exit runs, ends every process the script started, however deep: each carries the
# script's mark in its environment, daemons that leave the script's process group too. A script that is
# killed runs no exit of its own, and a watcher ends what it started then.
# shellcheck shell=bash

# The mark goes to the processes the script starts; the script itself and its subshells keep the
# environment they began with, so the mark never finds them.
export MENSURIO_TEST_RUN="$$.$SRANDOM"
started_folder=$(mktemp -d)

# Ends every process that carries the mark MARK: TERM, then KILL for those still there after 10 s.
# Usage: end_marked MARK
end_marked() {
    local deadline=$((SECONDS + 10)) signal=TERM found
    while :; do
        # grep reads its own environment too, which env gives it without the mark.
        found=$(env -u MENSURIO_TEST_RUN grep -lzxF "MENSURIO_TEST_RUN=$1" /proc/[0-9]*/environ 2>/dev/null ||
            true)
        [[ -n "$found" ]] || return 0
        found=${found//\/proc\//}
        found=${found//\/environ/}
        ((SECONDS < deadline)) || signal=KILL
        # shellcheck disable=SC2086
        kill -s "$signal" $found 2>/dev/null || true
        sleep 0.1
    done
}
# The watcher has nothing left to do then, and goes too, with the sleep it waits in: it leads a session,
# and so a process group, of its own.
end_started_processes() {
    local watcher deadline=$((SECONDS + 10))
    end_marked "$MENSURIO_TEST_RUN"
    if read -r watcher 2>/dev/null <"$started_folder/watcher"; then
        kill -- "-$watcher" 2>/dev/null || true
        while kill -0 "$watcher" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
    fi
    rm -rf "$started_folder"
}
# shellcheck disable=SC2016
env -u MENSURIO_TEST_RUN setsid -f bash -c "$(declare -f end_marked)"'
    echo "$$" >"$3/watcher"
    while kill -0 "$1" 2>/dev/null; do sleep 0.5; done
    end_marked "$2"
    rm -rf "$3"' watcher "$$" "$MENSURIO_TEST_RUN" "$started_folder" </dev/null >/dev/null 2>&1
# A signal ends the script through its exit.
trap 'exit 130' INT TERM HUP

# Prints the first line of the file FILE once it has one, while the process PID runs, or fails after 60 s.
# Usage: wait_for_line FILE PID
wait_for_line() {
    local deadline=$((SECONDS + 60)) line
    while ((SECONDS < deadline)) && kill -0 "$2" 2>/dev/null; do
        if [[ -s "$1" ]] && read -r line <"$1"; then
            echo "$line"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Starts Xvfb with the options given and sets x_display to its display, as DISPLAY names it, once it takes
# clients, or fails after 60 s. Xvfb picks the display, as the first one whose sockets are all free: a root
# of its own, as scripts/debian-root.sh makes, shares the machine's abstract sockets but not the lock files
# in /tmp, from which xvfb-run -a picks one. The server never resets: by default it resets each time its
# last client leaves, as the accessibility bus's launcher does once it has put its address on the root
# window, and drops a client that connects meanwhile, as the program starting at that moment.
# Usage: start_x_server OPTION...
start_x_server() {
    local number folder
    folder=$(mktemp -d "$started_folder/xvfb.XXXXXX")
    Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$folder/display" </dev/null >"$folder/log" 2>&1 &
    number=$(wait_for_line "$folder/display" $!) || {
        cat "$folder/log" >&2
        echo "FAIL: Xvfb did not start within 60 s" >&2
        exit 1
    }
    # shellcheck disable=SC2034
    x_display=:$number
}

# Starts a session bus, as a desktop session has one, and exports its address, or fails after 60 s.
start_session_bus() {
    dbus-daemon --session --nofork --print-address=3 3>"$started_folder/bus" </dev/null \
        >"$started_folder/bus.log" 2>&1 &
    DBUS_SESSION_BUS_ADDRESS=$(wait_for_line "$started_folder/bus" $!) || {
        cat "$started_folder/bus.log" >&2
        echo "FAIL: the session bus did not start within 60 s" >&2
        exit 1
    }
    export DBUS_SESSION_BUS_ADDRESS
}
