#!/usr/bin/env bash
# The real program under a real X server, driven as a user drives it: one translation, a save into a new
# file through the real save dialog, a quick save, the record file in the viewer, and quitting. Checks
# the record file's bytes. Usage: run.sh path/to/mensurio
set -euo pipefail

program=$(realpath "$1")
if [[ -z "${MENSURIO_IN_XVFB:-}" ]]; then
    MENSURIO_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
export HOME="$work"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

LC_ALL=de_DE.UTF-8 "$program" &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --class mensurio | head -n 1) || fail "no window"
xdotool windowfocus --sync "$window"
sleep 0.5

key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.25
}
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.3
}
# The focused list: open it, go to the entry and take it.
pick() {
    key space Home
    if (($1 > 0)); then key --repeat "$1" Down; fi
    key Return
}
colour_at() { import -window "$window" -format "%[pixel:p{$1,$2}]" info:; }
translate_men_shoes_eu_42_to_us() {
    click 30 112
    pick 4
    pick 2
    pick 5
    pick 0
    key Return
}

translate_men_shoes_eu_42_to_us
xdotool type --delay 50 "ende zu ende"
sleep 0.3

# Save into a new file: Datei, Datei Speichern, Neue Datei; the dialog opens in the working directory.
key alt Down Down Down Right Return
sleep 0.8
xdotool type --delay 50 "records"
key Return
sleep 0.8
key Return
[[ -f records.txt ]] || fail "the record file was not written"

# A new translation, then the quick-save button below it.
click 100 499
translate_men_shoes_eu_42_to_us
click 180 498
sleep 0.8
key Return

# The record file in the viewer.
key alt Down Return
sleep 0.8
xdotool type --delay 30 "$work/records.txt"
key Return
sleep 0.8
[[ "$(colour_at 200 300)" == "srgb(245,245,245)" ]] || fail "the viewer did not open: $(colour_at 200 300)"

# Quit, and confirm.
click 262 499
sleep 0.8
key Return
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end"
wait "$pid" || fail "the program ended with an error"

# The note goes into the first record only: a new translation empties the note box.
translation=$'\r\nDATE\r\n\r\n - Information für:\tMann\r\n - Gewähltes Objekt:\tSchuhe\r\n'
translation+=$' - Bekannte Daten:\t42 [EU]\r\n - Gesuchte Daten:\t9 [US]\r\n - Notiz:\t\t'
end=$'\r\n\r\n-----------------------------------\r\n'
expected="${translation}ende zu ende${end}${translation}${end}"
actual=$(sed -E 's/^Datum: [0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\r$/DATE\r/' records.txt; printf x)
[[ "${actual%x}" == "$expected" ]] || {
    od -c records.txt | head -40 >&2
    fail "the record file's bytes differ"
}
echo "1 passed, 0 failed"
