# Sourced by the end-to-end scripts once $window names the program's window: real key presses and
# clicks, each given the time the window needs to answer before the next, and the user's steps the scripts
# share. save_into_new_file calls the script's own wait_for_dialog and expect_box_caption.
# shellcheck shell=bash disable=SC2154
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
