# Sourced by the end-to-end scripts, through preamble.sh: the waits for the program's windows and its
# dialogs, the captions the window manager reads, and once $window names the window and $pid the program,
# real key presses and clicks, each followed by a wait until the program has answered it, and the user's
# steps the scripts share. wait_for_dialog keeps the dialog's window in $dialog; the Wine scripts give
# their own program_windows, wait_for_dialog, expect_box_caption and answered, for Wine's windows, and
# save_into_new_file calls those. A failed wait calls fail, which preamble.sh gives.
# shellcheck shell=bash disable=SC2154
input_folder=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

# Runs COMMAND every tenth of a second until it succeeds, for at most 60 s, which a machine at a load of 30
# still answers within. Usage: wait_until COMMAND...
wait_until() {
    local deadline=$((SECONDS + 60))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}
# Prints the first visible window of the class CLASS once there is one, or fails after SECONDS. Each look is
# a search of its own, so a window that goes away while xdotool looks at it, as Wine's first start in a new
# prefix maps and destroys windows of its own, only makes that look come up empty.
# Usage: wait_for_window CLASS SECONDS
wait_for_window() {
    local found deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
        found=$(xdotool search --onlyvisible --class "$1" 2>/dev/null | head -n 1 || true)
        if [[ -n "$found" ]] && xwininfo -id "$found" >/dev/null 2>&1; then
            echo "$found"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# Whether the process PID has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }
# Whether the window ID shows more than one colour, as it does once the program has painted it.
painted() { (($(import -window "$1" -format %k info: 2>/dev/null || echo 0) > 1)); }
# Waits until the window ID, the dialog a key has just closed, no longer shows, so that the look for what
# comes after it does not find the dialog itself. Usage: wait_until_closed [ID]
hidden() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
wait_until_closed() {
    [[ -n "${1:-}" ]] || return 0
    wait_until hidden "$1" || fail "the dialog did not close"
}
# The caption as the window manager reads it: empty, or absent, or the text given.
expect_caption() {
    local actual
    actual=$(xprop -id "$1" -notype _NET_WM_NAME)
    if [[ -z "$2" ]]; then
        [[ "$actual" == "_NET_WM_NAME = " || "$actual" == "_NET_WM_NAME:  not found." ]] ||
            fail "$3 has a caption: $actual"
    else
        [[ "$actual" == "_NET_WM_NAME = \"$2\"" ]] || fail "$3 has the caption $actual, not \"$2\""
    fi
}
# The program's visible windows. Wine's carry no process id, and the Wine script finds them by their class.
program_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null; }
# The program's window besides its main window, which is the message box or dialog it shows, once there
# is one.
message_box() {
    local id deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        for id in $(program_windows); do
            if [[ "$id" != "$window" ]]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}
# A dialog the program opened, once it is there and takes the keys.
focused_on() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
wait_for_dialog() {
    dialog=$(message_box) || fail "no $1"
    wait_until focused_on "$dialog" || fail "the $1 never took the keys"
}
# The box belongs to the window, which the desktop keeps it over, and lies centred over it. Without a
# window manager Qt places it as if the window had a frame, 10 px wide and 40 px high, around it.
expect_box_caption() {
    local box transient centre wx wy bx by
    wait_until_closed "${dialog:-}"
    box=$(message_box) || fail "no message box for $2"
    expect_caption "$box" "$1" "$2"
    transient=$(xprop -id "$box" WM_TRANSIENT_FOR)
    [[ "$transient" == *"$(printf '0x%x' "$window")" ]] || fail "$2 does not belong to the window: $transient"
    centre=$(for id in "$window" "$box"; do
        xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /Width/ { w = $NF } /Height/ { h = $NF } END { printf "%d %d ", x + w / 2, y + h / 2 }'
    done)
    read -r wx wy bx by <<<"$centre"
    ((wx - bx <= 10 && bx - wx <= 10 && wy - by <= 40 && by - wy <= 40)) ||
        fail "$2 is not centred over the window: $centre"
}
# Waits until the program has handled the input sent before and drawn what it changed, as its answers to
# the window manager's pings tell.
answered() { "$input_folder/answered.py" "$window" || fail "the program did not answer"; }
key() {
    xdotool key --clearmodifiers "$@"
    answered
}
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    answered
}
# Opens a closed list and takes the entry at the index given.
pick() {
    key space Home
    if (($1 > 0)); then key --repeat "$1" Down; fi
    key Return
}
# Mann, then Schuhe, EU, 42 and US, then the translate button.
translate_men_shoes_eu_42_to_us() {
    click 30 112
    pick 4
    pick 2
    pick 5
    pick 0
    key Return
}
# Datei, Datei Speichern, Neue Datei; the dialog opens in the working directory and takes records.txt.
save_into_new_file() {
    key alt Down Down Down Right Return
    wait_for_dialog "save dialog"
    xdotool type --delay 50 "records"
    key Return
    expect_box_caption " " "message 3"
    key Return
    [[ -f records.txt ]] || fail "the record file was not written"
}
