#!/usr/bin/env bash
# The real program under a real X server with a desktop's accessibility bus, as the screen and a screen
# reader get it: the colours of the button faces and of the menu strip in the window's pixels, the roles a
# screen reader reads, and real keys and the wheel on a closed list. Usage: look.sh path/to/mensurio
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
if [[ -z "${MENSURIO_IN_XVFB:-}" ]]; then
    MENSURIO_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
pid=""
bus=""
trap 'kill $pid $bus 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
export HOME="$work"

failures=0
checks=0
# One check: what it checks, then the command that succeeds when it holds.
check() {
    local what=$1
    shift
    checks=$((checks + 1))
    if ! "$@"; then
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}
is() { [[ "$1" == "$2" ]]; }
contains() { [[ "$1" == *"$2"* ]]; }
lacks() { [[ "$1" != *"$2"* ]]; }

# The accessibility bus as a desktop session starts it; Qt then speaks AT-SPI without waiting for a
# screen reader to ask.
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x "$launcher" ]] || {
    echo "FAIL: no $launcher; scripts/install-deps.sh installs at-spi2-core" >&2
    exit 1
}
"$launcher" --launch-immediately &
bus=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

LC_ALL=de_DE.UTF-8 "$program" &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --class mensurio | head -n 1) || {
    echo "FAIL: no window" >&2
    exit 1
}
xdotool windowfocus --sync "$window"
sleep 0.5

# shellcheck source=tests/e2e/input.sh
source "$here/input.sh"
colour_at() { import -window "$window" -format "%[pixel:p{$1,$2}]" info:; }
brand="srgb(0,155,187)"

# Every accessible object of the program as a screen reader lists it: role|name|state,state,...
accessible() {
    timeout 20 /usr/bin/python3 - <<'EOF'
import pyatspi


def walk(node):
    states = ",".join(pyatspi.stateToString(s) for s in node.getState().getStates())
    yield f"{node.getRoleName()}|{node.name}|{states}"
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name.lower() == "mensurio":
        print("\n".join(walk(app)))
EOF
}
# The states of the one object with this role and name.
states_of() { accessible | awk -F'|' -v role="$1" -v name="$2" '$1 == role && $2 == name { print "," $3 "," }'; }
has_state() { contains "$(states_of "$1" "$2")" ",$3,"; }
lacks_state() { lacks "$(states_of "$1" "$2")" ",$3,"; }

# Buttons that paint their own back colour show exactly it beside their text; the flags, transparent,
# show the strip behind them.
face() {
    local colour
    colour=$(colour_at "$2" "$3")
    check "$1: $colour" is "$colour" "$4"
}
face "NEU's face left of its text is the brand colour" 58 499 "$brand"
face "NEU's face right of its text is the brand colour" 141 492 "$brand"
face "BEENDEN's face is the brand colour" 221 499 "$brand"
face "the German flag shows the strip beside it" 80 12 "$brand"
face "the Turkish flag shows the strip above it" 227 3 "$brand"

# The menu strip draws no line under itself nor under "Datei": its lower rows, left of the flags, are
# the brand colour alone.
import -window "$window" "$work/window.png"
strip=$(convert "$work/window.png" -crop 76x8+0+16 +repage -unique-colors -format "%w %[pixel:p{0,0}]" info:)
check "the strip's lower rows hold the brand colour alone: $strip" is "$strip" "1 $brand"

# A screen reader meets the three radio buttons as radio buttons, and no check box anywhere.
tree=$(accessible)
check "the accessible tree lists the window" contains "$tree" "push button|BEENDEN|"
for group in Mann Frau Kind; do
    check "$group is a radio button to a screen reader" contains "$tree" "radio button|$group|"
done
check "no control is a check box to a screen reader" lacks "$tree" "check box|"

# A click on men checks it, as a screen reader hears, and moves the focus to the closed object list.
click 30 112
check "Mann reads as checked" has_state "radio button" "Mann" checked
check "Frau reads as not checked" lacks_state "radio button" "Frau" checked

# Holding Down on the closed list opens it and walks its entries; nothing is taken, so the wizard does
# not move on. Enter takes the entry, and the next list opens up.
key --repeat 5 Down
check "Down held on a closed list leaves it open to a choice" has_state "combo box" "Wählen Sie ein Objekt:" sensitive
check "Down held on a closed list takes no entry" lacks_state "combo box" "Bekanntes Maß:" sensitive
key Return
check "Enter takes the entry and locks the list" lacks_state "combo box" "Wählen Sie ein Objekt:" sensitive
check "Enter opens the next list" has_state "combo box" "Bekanntes Maß:" sensitive

# The wheel over the next list, closed, takes nothing either.
xdotool mousemove --window "$window" 90 237 click --repeat 3 5 click --repeat 3 4
sleep 0.3
check "the wheel over a closed list leaves it open to a choice" has_state "combo box" "Bekanntes Maß:" sensitive
check "the wheel over a closed list takes no entry" lacks_state "combo box" "Bekannte Größe:" sensitive

# The viewer's close button shows ControlLight: Datei, Information (the save menu is disabled).
key Escape
key alt Down Down Down Return
sleep 0.5
face "the viewer is open" 200 300 "srgb(245,245,245)"
face "the viewer's close button is ControlLight" 235 371 "srgb(227,227,227)"

echo "$((checks - failures)) passed, $failures failed"
((failures == 0))
