# Sourced first by every whole-program script, once it has read its arguments: the start-up they share.
# It gives what display.sh and input.sh give, and a work folder, $work, which the script works in and,
# unless keep_home is set, takes as its home and runtime folder, as a desktop session has them. The
# folder goes when the script ends, with every process the script started; before_end, which a script may
# define, runs first, to end what it started in an orderly way. Then, as the script needs them:
# start_display, start_session_bus and start_window_manager.
# fail WHAT reports a failed check. It ends the script, or, in a script that counts its checks
# (checks.sh, sourced before this), counts it and goes on to the script's other checks; failure_details,
# which a script may define, tells what helps find the fault.
# shellcheck shell=bash disable=SC2154
e2e=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
# shellcheck source=tests/e2e/display.sh
source "$e2e/display.sh"
# shellcheck source=tests/e2e/input.sh
source "$e2e/input.sh"

before_end() { :; }
trap 'before_end; end_started_processes' EXIT
work=$(mktemp -d "$started_folder/work.XXXXXX")
cd "$work" || exit 1
if [[ -z "${keep_home:-}" ]]; then
    export HOME=$work XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
fi

fail() {
    echo "FAIL: $*" >&2
    if declare -F failure_details >/dev/null; then failure_details; fi
    if [[ -n "${checks+set}" ]]; then
        failures=$((failures + 1))
        return 0
    fi
    exit 1
}

# Starts an X server of the script's own with the options given, one screen of 1024 x 768 at 96 dpi
# unless told, and shows the programs the script starts on it. Usage: start_display [OPTION...]
start_display() {
    (($#)) || set -- -screen 0 1024x768x24 -dpi 96
    start_x_server "$@"
    export DISPLAY=$x_display
}

# Once the window manager runs on a display, it names its check window on the display's root.
managed() { xprop -display "$1" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# Starts openbox on each of the displays given and waits until it manages them.
# Usage: start_window_manager DISPLAY...
start_window_manager() {
    local display
    command -v openbox >/dev/null ||
        fail "openbox is missing; scripts/install-deps.sh test or windows installs it"
    for display in "$@"; do
        HOME=$work DISPLAY=$display openbox --sm-disable </dev/null >/dev/null 2>&1 &
    done
    for display in "$@"; do
        wait_until managed "$display" || fail "openbox did not start on $display"
    done
}

# Quits the program by BEENDEN and its question's OK, waits for its end and checks the record file's
# bytes against EXPECTED, each record's date and time written as DATE. quit_question waits for the
# question, the Wine scripts' for Wine's window. Usage: quit_and_check_records EXPECTED
quit_question() { expect_box_caption "" "message 5"; }
quit_and_check_records() {
    local actual
    click 262 499
    quit_question
    key Return
    wait_until ended "$pid" || fail "the program did not end"
    wait "$pid" || fail "the program ended with an error"
    actual=$(sed -E 's/^Datum: [0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\r$/DATE\r/' records.txt
        printf x)
    [[ "${actual%x}" == "$1" ]] || {
        od -c records.txt | head -40 >&2
        fail "the record file's bytes differ"
    }
}
