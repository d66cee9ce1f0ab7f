#!/usr/bin/env bash
# The Windows program under Wine in a real X server, driven as a user drives it: the window's client area,
# its header band and its empty caption, one translation saved into a new file through the real save
# dialog, and quitting. The record file's bytes are those the Linux program writes.
# Usage: real-window.sh path/to/mensurio.exe
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# Wine finds the project's cache through the home.
keep_home=1
# shellcheck source=tests/e2e/preamble.sh
source "$here/../e2e/preamble.sh"
failure_details() {
    tail -n 20 "$work/program.log" >&2 2>/dev/null || true
    [[ -n "${window:-}" ]] && import -window root "$work/failed.png" 2>/dev/null &&
        cp "$work/failed.png" "${TMPDIR:-/tmp}/mensurio-wine-failed.png" &&
        echo "The screen as it was: ${TMPDIR:-/tmp}/mensurio-wine-failed.png" >&2
    return 0
}
# A prefix of its own, whose Wine desktop is this X server's.
export WINEPREFIX=$work/prefix
pid=""
before_end() { wineserver -k 2>/dev/null || true; }
start_display
# Wine gives the keys to the window the window manager activates, as Windows does to a dialog it opens;
# without one a dialog would never get them.
start_window_manager "$DISPLAY"
# Wine answers the window manager's ping from its X11 driver, before the program has read the key from
# its queue: the time a key takes there is waited for instead.
answered() { sleep 0.25; }

LC_ALL=de_DE.UTF-8 "$here/../../scripts/windows/wine.sh" "$program" 2>"$work/program.log" &
pid=$!
# The first start makes the prefix, which takes a while.
window=$(wait_for_window mensurio.exe 120) || fail "no window"
xdotool windowfocus --sync "$window"
colour_at() { import -window "$window" -format "%[pixel:p{$1,$2}]" info:; }
brand="srgb(0,155,187)"
# The header band is drawn once the window shows its face.
drawn() { [[ "$(colour_at 180 30)" == "$brand" ]]; }
wait_until drawn || true

# Wine gives the window manager the client area alone, and the window text as its caption.
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ "$WIDTH x $HEIGHT" == "351 x 522" ]] || fail "the client area is $WIDTH x $HEIGHT, not 351 x 522"
for property in _NET_WM_NAME WM_NAME; do
    caption=$(xprop -id "$window" -notype "$property")
    [[ "$caption" == "$property = " || "$caption" == "$property:  not found." ]] ||
        fail "the window has a caption: $caption"
done

wine_reg() { "$here/../../scripts/windows/wine.sh" reg "$@"; }
for point in "180 30" "100 25" "5 480"; do
    # shellcheck disable=SC2086
    [[ "$(colour_at $point)" == "$brand" ]] || fail "not the brand colour at $point: $(colour_at $point)"
done

# Wine's windows carry no process id: the program's are the ones of its class.
program_windows() { xdotool search --onlyvisible --class mensurio.exe 2>/dev/null; }
# A dialog, once the window manager has given it the keys and it shows what it holds.
wait_for_dialog() {
    dialog=$(message_box) || fail "no $1"
    wait_until focused_on "$dialog" || fail "the $1 never took the keys"
    wait_until painted "$dialog" || fail "the $1 was never drawn"
}
expect_box_caption() {
    local box actual
    wait_until_closed "${dialog:-}"
    box=$(message_box) || fail "no message box for $2"
    actual=$(xprop -id "$box" -notype _NET_WM_NAME)
    [[ "$actual" == "_NET_WM_NAME = \"$1\"" ]] || fail "$2 has the caption $actual, not \"$1\""
}

translate_men_shoes_eu_42_to_us
xdotool type --delay 50 "ende zu ende"
answered

# The session's end (WM_QUERYENDSESSION) asks while it can still be cancelled: the warning about the
# unsaved result, then the exit question, whose Abbrechen cancels the end, and the program goes on.
"$here/../../scripts/windows/wine.sh" wineboot --end-session >/dev/null 2>&1 &
ending=$!
wait_for_dialog "message 2 at the session's end"
key Return
wait_until_closed "$dialog"
wait_for_dialog "message 5 at the session's end"
key Escape
wait_until_closed "$dialog"
wait "$ending" || true
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended with the session though its end was cancelled"

save_into_new_file
# A new file over an old one takes the old one's permissions, not more: under Wine, writing back the
# descriptor Wine reads from them made the file executable for everyone.
chmod 644 records.txt
key alt Down Down Down Right Return
wait_for_dialog "save dialog over records.txt"
xdotool type --delay 50 "records"
key Return
other_window() {
    local id
    for id in $(program_windows); do
        if [[ "$id" != "$window" && "$id" != "$dialog" ]]; then
            question=$id
            return 0
        fi
    done
    return 1
}
wait_until other_window || fail "no question whether to replace records.txt"
wait_until focused_on "$question" || fail "the question whether to replace records.txt never took the keys"
key Return
expect_box_caption " " "message 3 over records.txt"
key Return
[[ "$(stat -c %A records.txt)" == "-rw-r--r--" ]] || fail "the replaced file is $(stat -c %A records.txt)"

# Quit, and confirm.
quit_question() { wait_for_dialog "message 5"; }
translation=$'\r\nDATE\r\n\r\n - Information für:\tMann\r\n - Gewähltes Objekt:\tSchuhe\r\n'
translation+=$' - Bekannte Daten:\t42 [EU]\r\n - Gesuchte Daten:\t9 [US]\r\n - Notiz:\t\t'
quit_and_check_records "${translation}ende zu ende"$'\r\n\r\n-----------------------------------\r\n'
# The program keeps no state: Qt's file dialog would keep its history under QtProject.
if wine_reg query 'HKCU\Software\QtProject' >/dev/null 2>&1; then
    fail "the session left Qt's settings in the registry: $(wine_reg query 'HKCU\Software\QtProject' /s)"
fi
# Nor does anything of Qt's stay when the program ends, by a crash or a forced logoff, while its file
# dialog is open: Explorer's dialog is shown without Qt's, which keeps its history in the registry.
# Wine's trace of the files it opens shows that Qt reads nothing from the folder Windows' Qt was built
# into, which the program file still names and which on Windows lies on the current drive.
LC_ALL=de_DE.UTF-8 WINEDEBUG=+file "$here/../../scripts/windows/wine.sh" "$program" 2>"$work/files.log" &
pid=$!
window=$(wait_for_window mensurio.exe 60) || fail "no window at the second start"
xdotool windowfocus --sync "$window"
wait_until drawn || fail "the window was not drawn at the second start"
key alt Down Return
wait_for_dialog "open dialog"
"$here/../../scripts/windows/wine.sh" taskkill /f /im mensurio.exe >/dev/null 2>&1 ||
    fail "the program could not be ended"
wait "$pid" || true
if wine_reg query 'HKCU\Software\QtProject' >/dev/null 2>&1; then
    fail "the program's end with its dialog open left Qt's settings in the registry: $(wine_reg query 'HKCU\Software\QtProject' /s)"
fi
built_into=$(grep -ao 'qt_prfxpath=[[:print:]]*' "$program" | head -n 1 | cut -d= -f2)
[[ -n "$built_into" ]] || fail "the program file names no folder of Qt's"
grep -q 'CreateFileW' "$work/files.log" || fail "Wine traced no file the program opened"
if grep -F "${built_into##*/}" "$work/files.log" >"$work/read-there.log"; then
    fail "Qt looked into $built_into: $(grep -o 'CreateFileW L"[^"]*"' "$work/read-there.log" | sort -u | head -n 5)"
fi
echo "1 passed, 0 failed"
