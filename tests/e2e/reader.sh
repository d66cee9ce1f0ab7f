#!/usr/bin/env bash
# The real program under a real X server with a desktop's accessibility bus, showing a file of 200 MB as a
# user and a screen reader meet it: the file is read in the background without a busy cursor, the focus
# goes into the text, a screen reader that asks for the whole text, or sends offsets and points at the
# ends of an int, gets a bounded part of it and finds the program on the bus afterwards, Escape closes
# the viewer and gives the focus back to where it was, and with no window manager the window takes the
# keys back after each dialog.
# Usage: reader.sh path/to/mensurio
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/e2e/preamble.sh
source "$here/preamble.sh"
pid="" bus="" watch=""
start_display
start_session_bus
# shellcheck source=tests/e2e/accessible.sh
source "$here/accessible.sh"

# 64 lines of 2.9 MB of Cyrillic each: more than one message on the bus may carry, and lines long enough
# that counting them for each question would be slow.
python3 - <<'EOF'
line = ("Размер обуви " * 121_000).encode() + b"\r\n"
with open("long-lines.txt", "wb") as out:
    for _ in range(64):
        out.write(line)
EOF
(($(stat -c %s long-lines.txt) > 185000000)) || fail "the file is too small"

LC_ALL=de_DE.UTF-8 "$program" &
pid=$!
window=$(wait_for_window mensurio 60) || fail "no window"
xdotool windowfocus --sync "$window"
wait_until painted "$window" || fail "the window was never painted"

# What a screen reader finds: the viewer's text, and the role and name of what has the focus.
cat >"$work/accessible.py" <<'EOF'
import pyatspi


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "mensurio":
            return app
    return None


def states(node):
    return [pyatspi.stateToString(s) for s in node.getState().getStates()]


def viewer():
    for node in walk(program()):
        if node.getRoleName() == "text" and "multi line" in states(node) and "showing" in states(node):
            return node
    return None


def focused():
    for node in walk(program()):
        if "focused" in states(node):
            return f"{node.getRoleName()} {node.name!r}"
    return "nothing"
EOF
focused() { (cd "$work" && timeout 30 /usr/bin/python3 -c 'import accessible; print(accessible.focused())'); }
focusBefore=$(focused)

# The pointer's cursor image as the X server shows it, one line per change, until killed.
cursors() {
    python3 -u - "$@" <<'EOF'
import ctypes, hashlib, sys, time


class Image(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


x11 = ctypes.CDLL("libX11.so.6")
fixes = ctypes.CDLL("libXfixes.so.3")
x11.XOpenDisplay.restype = ctypes.c_void_p
fixes.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
last = None
for _ in range(int(float(sys.argv[1]) / 0.01)):
    image = fixes.XFixesGetCursorImage(display).contents
    pixels = bytes(memoryview((ctypes.c_ulong * (image.width * image.height)).from_address(
        ctypes.addressof(image.pixels.contents))))
    shape = hashlib.sha1(pixels).hexdigest()[:12]
    if shape != last:
        print(shape)
        last = shape
    time.sleep(0.01)
EOF
}

# The cursors of the window where the viewer will show, before it opens.
xdotool mousemove --window "$window" 200 300
answered
before=$(cursors 0.2)

key alt Down Return
wait_for_dialog "open dialog"
xdotool type --delay 30 "$work/long-lines.txt"
xdotool mousemove --window "$window" 200 300
cursors 600 >"$work/cursors" &
watch=$!
xdotool key --clearmodifiers Return
colour_at() { import -window "$window" -format "%[pixel:p{$1,$2}]" info:; }
viewer_shows() { [[ "$(colour_at 200 300)" == "srgb(245,245,245)" ]]; }
wait_until viewer_shows || fail "the viewer did not open"
# Xvfb runs no window manager to give the window the keyboard back when the dialog closes: the window
# takes it back itself.
wait_until focused_on "$window" || fail "the window did not get the keys back after the open dialog"
answered
after=$(cursors 0.2 | tail -n 1)

# A screen reader asks for the whole text, then for the caret and the first line, then with offsets and
# points at the ends of an int.
(cd "$work" && timeout 60 /usr/bin/python3 - <<'EOF') || fail "the screen reader's questions failed"
import sys
import pyatspi
from accessible import focused, program, viewer

viewer = viewer()
if viewer is None:
    sys.exit("no viewer in the accessible tree")
if "focused" not in [pyatspi.stateToString(s) for s in viewer.getState().getStates()]:
    sys.exit(f"the focus is on {focused()}, not in the viewer's text")
text = viewer.queryText()
count = text.characterCount
whole = text.getText(0, -1)
if not 0 < len(whole) <= 1 << 20 or not whole.startswith("Размер обуви"):
    sys.exit(f"the whole text came as {len(whole)} characters of {count}")
if program() is None:
    sys.exit("the program left the accessibility bus")
line, start, end = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
if start != 0 or not line.startswith("Размер"):
    sys.exit(f"the first line came as {len(line)} characters from {start}")
least, most = -2**31, 2**31 - 1
for first, second in [(-1, most), (least, most), (most, least), (most - 1, most)]:
    part = text.getText(first, second)
    if len(part) > 1 << 19:
        sys.exit(f"getText({first}, {second}) gave {len(part)} characters")
    if program() is None:
        sys.exit(f"the program left the accessibility bus after getText({first}, {second})")
for x, y in [(least, least), (-5, -5)]:
    at = text.getOffsetAtPoint(x, y, pyatspi.DESKTOP_COORDS)
    if at != 0:
        sys.exit(f"the point {x}, {y} gave offset {at}, not the start")
line, start, end = text.getTextAtOffset(most, pyatspi.TEXT_BOUNDARY_LINE_START)
if len(line) > 1 << 19 or program() is None:
    sys.exit("the line at the int's end failed")
EOF
kill -0 "$pid" || fail "the program ended"
# The pointer was watched while the file was read, until the screen reader had its answers.
kill "$watch"
wait "$watch" 2>/dev/null || true
seen=$(grep -v -x -F -e "$before" -e "$after" "$work/cursors" || true)
[[ -z "$seen" ]] || fail "a busy cursor showed while the file was read: $(tr '\n' ' ' <"$work/cursors")"

# Escape, as a user presses it, closes the viewer and gives the focus back.
key Escape
viewer_closed() { ! viewer_shows; }
wait_until viewer_closed || fail "Escape did not close the viewer"
answered
focusAfter=$(focused)
[[ "$focusAfter" == "$focusBefore" ]] || fail "the focus went to $focusAfter, not back to $focusBefore"

# A message box, message 5 from BEENDEN, gives the window the keys back too, with the pointer away from
# it, where the X server would hand the keys to no window of the program.
click 262 499
dialog=""
wait_for_dialog "message 5"
xdotool mousemove 1000 750
key Escape
wait_until focused_on "$window" || fail "the window did not get the keys back after message 5"
echo "no busy cursor, a screen reader read a 186 MB file with any offsets and kept the program on the bus," \
    "Escape gave the focus back to $focusBefore, and the window took the keys back after each dialog"
