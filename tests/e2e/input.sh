# Sourced by the end-to-end scripts: the waits for the program's windows, and once $window names it, real
# key presses and clicks, each given the time the window needs to answer before the next, and the user's
# steps the scripts share. save_into_new_file calls the script's own wait_for_dialog, which keeps the
# dialog's window in $dialog, and expect_box_caption.
# shellcheck shell=bash disable=SC2154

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
# Waits until the window ID, the dialog a key has just closed, no longer shows, for at most 10 s, so that
# the look for what comes after it does not find the dialog itself. Usage: wait_until_closed [ID]
wait_until_closed() {
    [[ -n "${1:-}" ]] || return 0
    for _ in $(seq 100); do
        xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.1
    done
    fail "the dialog did not close"
}
key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.25
}
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.3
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
