#!/usr/bin/env bash
# The real program under a real X server, driven as a user drives it: one translation, a save into a new
# file through the real save dialog, a quick save, the record file in the viewer, and quitting. Checks
# the record file's bytes, the captions the window manager reads, that Qt's own words come in the
# desktop's language, that start-up loads no image plugin, and that Qt's command-line options do nothing. Usage: run.sh path/to/mensurio
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/e2e/preamble.sh
source "$here/preamble.sh"
pid=""
start_display

# Qt's own options, each of which would show: a mirrored window, a caption, red controls, no X11 window.
printf '* { background: rgb(255, 0, 0); }\n' >red.qss
LC_ALL=de_DE.UTF-8 "$program" -reverse -qwindowtitle X -stylesheet red.qss -platform offscreen &
pid=$!
window=$(wait_for_window mensurio 60) || fail "no window"
xdotool windowfocus --sync "$window"
wait_until painted "$window" || fail "the window was never painted"

expect_caption "$window" "" "the window"
grep -q '/qtbase_de\.qm$' "/proc/$pid/maps" || fail "Qt's German words were not loaded"
# Start-up probes no image plugin: the pictures are ready-made and the menu's overflow icon is made when
# it is first drawn.
plugins=$({ grep -oE '(imageformats|iconengines)/[^ ]+|libQt6Svg[^ ]*|libjpeg[^ ]*' "/proc/$pid/maps" || true; } | sort -u | tr '\n' ' ')
[[ -z "$plugins" ]] || fail "start-up loaded image plugins: $plugins"

# The focused list: open it, go to the entry and take it.
colour_at() { import -window "$window" -format "%[pixel:p{$1,$2}]" info:; }
# The men's radio button shows its circle left of its text, unmirrored.
[[ "$(colour_at 20 112)" == "srgb(255,255,255)" ]] || fail "the window is mirrored: $(colour_at 20 112)"

translate_men_shoes_eu_42_to_us
xdotool type --delay 50 "ende zu ende"
answered

save_into_new_file

# A new translation, then the quick-save button below it, which shows its focus once the keys reach it:
# Shift+Tab from the note box.
click 100 499
translate_men_shoes_eu_42_to_us
import -window "$window" "$work/note.png"
key shift+Tab
import -window "$window" "$work/quick-save.png"
"$here/pixels.py" ring "$work/quick-save.png" "$work/note.png" 168 487 25 23 >/dev/null ||
    fail "the quick-save button does not show its focus: $("$here/pixels.py" ring "$work/quick-save.png" "$work/note.png" 168 487 25 23)"
key Tab
click 180 498
wait_for_dialog "message 3 after the quick save"
key Return

# The record file in the viewer.
key alt Down Return
wait_for_dialog "open dialog"
xdotool type --delay 30 "$work/records.txt"
key Return
viewer_shows() { [[ "$(colour_at 200 300)" == "srgb(245,245,245)" ]]; }
wait_until viewer_shows || fail "the viewer did not open: $(colour_at 200 300)"

# A FIFO that nothing writes into: opening it in the viewer and extending it with a record both answer at
# once with their message, where waiting for the other end would freeze the window for good.
mkfifo "$work/pipe.txt"
key alt Down Return
wait_for_dialog "open dialog"
xdotool type --delay 30 "$work/pipe.txt"
key Return
expect_box_caption "Fehler!" "message 1 for a FIFO in the viewer"
key Return
[[ "$(colour_at 200 300)" == "srgb(245,245,245)" ]] || fail "the viewer closed over the FIFO"
key alt Down Down Down Right Down Return
wait_for_dialog "save dialog"
xdotool type --delay 30 "$work/pipe.txt"
key Return
expect_box_caption "Fehler!" "message 4 for extending a FIFO"
key Return

# Quit, and confirm. The note goes into the first record only: a new translation empties the note box.
translation=$'\r\nDATE\r\n\r\n - Information für:\tMann\r\n - Gewähltes Objekt:\tSchuhe\r\n'
translation+=$' - Bekannte Daten:\t42 [EU]\r\n - Gesuchte Daten:\t9 [US]\r\n - Notiz:\t\t'
end=$'\r\n\r\n-----------------------------------\r\n'
quit_and_check_records "${translation}ende zu ende${end}${translation}${end}"
echo "1 passed, 0 failed"
