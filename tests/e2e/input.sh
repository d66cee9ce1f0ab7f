# Sourced by the end-to-end scripts once $window names the program's window: real key presses and
# clicks, each given the time the window needs to answer before the next.
# shellcheck shell=bash disable=SC2154
key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.25
}
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.3
}
