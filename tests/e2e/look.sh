#!/usr/bin/env bash
# The real program under a real X server with a desktop's accessibility bus, as the screen and a screen
# reader get it: the colours of the button faces, of the menu strip and of the radio buttons' circles in
# the window's pixels, the focus ring after real key presses in the window and in its dialogs, the colours
# under a dark palette and the whole window on the screen at any scale; the roles, names and captions a
# screen reader reads, and the focus events it speaks; real keys and the wheel on a closed list; and on a
# headless Weston, the window's fixed size and its message box's parent and titles.
# Usage: look.sh path/to/mensurio
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/e2e/checks.sh
source "$here/checks.sh"
# shellcheck source=tests/e2e/preamble.sh
source "$here/preamble.sh"
pid=""
bus=""
start_display
start_session_bus
# shellcheck source=tests/e2e/accessible.sh
source "$here/accessible.sh"

# Starts the program in German, with the environment given after WHAT, and waits for its window, which
# takes the keys. Usage: start_program WHAT [NAME=VALUE]...
start_program() {
    env "${@:2}" LC_ALL=de_DE.UTF-8 "$program" &
    pid=$!
    window=$(wait_for_window mensurio 60) || {
        echo "FAIL: no window for $1" >&2
        exit 1
    }
    xdotool windowfocus --sync "$window"
    wait_until painted "$window" || {
        echo "FAIL: the window for $1 was never painted" >&2
        exit 1
    }
}
start_program "the look"

colour_at() { import -window "$window" -format "%[pixel:p{$1,$2}]" info:; }
brand="srgb(0,155,187)"

# The states of the one object with this role and name.
states_of() { accessible | awk -F'|' -v role="$1" -v name="$2" '$1 == role && $2 == name { print "," $3 "," }'; }
has_state() { contains "$(states_of "$1" "$2")" ",$3,"; }
lacks_state() { lacks "$(states_of "$1" "$2")" ",$3,"; }
field_of() { accessible | awk -F'|' -v role="$1" -v name="$2" -v f="$3" '$1 == role && $2 == name { print $f }'; }
# The role|name of the objects labelled by a caption, as a screen reader finds a list by its caption.
captioned() { accessible | awk -F'|' -v caption="$1" '$4 == caption { print $1 "|" $2 }'; }

# The focus indicator of the object with this role and name, from shots after real key presses: the
# shot with the focus on it against one with the focus elsewhere.
ring_seen() {
    local extents
    extents=$(field_of "$1" "$2" 5)
    check "$2 ($1) shows its focus: $("$here/pixels.py" ring "$3" "$4" $extents)" \
        "$here/pixels.py" ring "$3" "$4" $extents
}
shot() { import -window "$window" "$work/$1.png"; }
# Tabs until the object with this role and name has the focus, as a screen reader hears.
tab_to() {
    for _ in $(seq 30); do
        has_state "$1" "$2" focused && return 0
        key Tab
    done
    return 1
}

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
# the brand colour alone. Until a key is pressed the focus shows nowhere, as today.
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
# The window is a frame named as the program, its caption empty; decoration is kept from the reader.
check "the window is the frame Mensurio" contains "$tree" $'\nframe|Mensurio|'
check "no nameless picture" lacks "$tree" "image||"
check "no group picture shows before a group is chosen" lacks_state "image" "Mann" showing

# Each radio button's circle, left of its text, shows at least 3:1 against LightBlue along most of its
# 41 px round, as a control's parts must be seen.
for group in Mann Frau Kind; do
    read -r x y _ h < <(field_of "radio button" "$group" 5)
    check "$group's circle stands out from LightBlue: $("$here/pixels.py" shape "$work/window.png" "$x" "$y" 16 "$h" 173,216,230 24)" \
        "$here/pixels.py" shape "$work/window.png" "$x" "$y" 16 "$h" 173,216,230 24
done

# The desktop offers moving, minimizing and closing, no resize and no maximize: the functions and
# decorations of the Motif hints, each given.
hints=$(xprop -id "$window" _MOTIF_WM_HINTS)
check "Motif hints without resize and maximize: $hints" is "$hints" "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x2c, 0x3a, 0x0, 0x0"

# Once the keyboard is used the focus shows, for each kind of control, at least 3:1 against what was
# there before: a flag, a radio button, the brand buttons (BEENDEN had the focus from the start, unseen).
key Tab
shot flag
ring_seen "push button" "Deutsch" "$work/flag.png" "$work/window.png"
key --repeat 5 Tab
shot radio
ring_seen "radio button" "Frau" "$work/radio.png" "$work/window.png"
key --repeat 3 Tab
shot new
ring_seen "push button" "NEU" "$work/new.png" "$work/window.png"
key Tab
shot exit
ring_seen "push button" "BEENDEN" "$work/exit.png" "$work/window.png"
# The menu: Alt puts the keyboard on "Datei", which shows it; Alt again leaves the menu.
key alt
shot menu
ring_seen "menu item" "Datei" "$work/menu.png" "$work/window.png"
key alt

# A click on men checks it, as a screen reader hears, and moves the focus to the closed object list.
click 30 112
check "Mann reads as checked" has_state "radio button" "Mann" checked
read -r x y _ h < <(field_of "radio button" "Mann" 5)
shot checked
check "Mann's dot stands out from LightBlue: $("$here/pixels.py" shape "$work/checked.png" $((x + 4)) $((y + h / 2 - 4)) 8 8 173,216,230 9)" \
    "$here/pixels.py" shape "$work/checked.png" $((x + 4)) $((y + h / 2 - 4)) 8 8 173,216,230 9
check "Frau reads as not checked" lacks_state "radio button" "Frau" checked
check "the group picture shows as the group" has_state "image" "Mann" showing
# The focused list shows its focus; Tab and back.
shot list
key Tab
shot list-left
key shift+Tab
ring_seen "combo box" "Wählen Sie ein Objekt:" "$work/list.png" "$work/list-left.png"

# Holding Down on the closed list opens it and walks its entries; nothing is taken, so the wizard does
# not move on. Enter takes the entry, and the next list opens up.
key --repeat 5 Down
check "Down held on a closed list leaves it open to a choice" has_state "combo box" "Wählen Sie ein Objekt:" sensitive
check "Down held on a closed list takes no entry" lacks_state "combo box" "Bekanntes Maß:" sensitive
key Return
check "Enter takes the entry and locks the list" lacks_state "combo box" "Wählen Sie ein Objekt:" sensitive
check "Enter opens the next list" has_state "combo box" "Bekanntes Maß:" sensitive
# The chosen list is announced by its caption, through the relation a screen reader on Linux follows,
# and its value; its drop-down by its caption.
check "the object list is captioned and says its choice: $(captioned "Wählen Sie ein Objekt:")" \
    is "$(captioned "Wählen Sie ein Objekt:")" "combo box|Schuhe"
check "the object list's drop-down has its caption" contains "$(accessible)" $'\nlist|Wählen Sie ein Objekt:|'

# The wheel over the next list, closed, takes nothing either.
xdotool mousemove --window "$window" 90 237 click --repeat 3 5 click --repeat 3 4
answered
check "the wheel over a closed list leaves it open to a choice" has_state "combo box" "Bekanntes Maß:" sensitive
check "the wheel over a closed list takes no entry" lacks_state "combo box" "Bekannte Größe:" sensitive

# The viewer's close button shows ControlLight: Datei, Information (the save menu is disabled).
key Escape
key alt Down Down Down Return
viewer_shows() { [[ "$(colour_at 200 300)" == "srgb(245,245,245)" ]]; }
wait_until viewer_shows || true
face "the viewer is open" 200 300 "srgb(245,245,245)"
face "the viewer's close button is ControlLight" 235 371 "srgb(227,227,227)"
check "Tab reaches the viewer" tab_to "text" "Dateiinhalt"
focused=$(accessible | awk -F'|' '$3 ~ /(^|,)focused(,|$)/ { print $1 "|" $2 }' | tr '\n' ';')
check "in the viewer exactly one object reports the focus: $focused" is "$focused" "text|Dateiinhalt;"
shot viewer
key Tab
shot viewer-left
ring_seen "text" "Dateiinhalt" "$work/viewer.png" "$work/viewer-left.png"
click 288 371

# The rest of the translation by keys, each list captioned and saying its choice once chosen; the
# translate button, the result and the note box show their focus.
check "Tab reaches the known measure" tab_to "combo box" "Bekanntes Maß:"
pick 2
check "the known measure: $(captioned "Bekanntes Maß:")" is "$(captioned "Bekanntes Maß:")" "combo box|EU"
pick 5
check "the known size: $(captioned "Bekannte Größe:")" is "$(captioned "Bekannte Größe:")" "combo box|42"
pick 0
check "the wanted measure: $(captioned "Gesuchtes Maß:")" is "$(captioned "Gesuchtes Maß:")" "combo box|US"
check "the object list keeps its caption: $(captioned "Wählen Sie ein Objekt:")" \
    is "$(captioned "Wählen Sie ein Objekt:")" "combo box|Schuhe"
shot translate
key shift+Tab
shot translate-left
key Tab
ring_seen "push button" "Übersetzen" "$work/translate.png" "$work/translate-left.png"
key Return
check "the result box is captioned: $(captioned "Gesuchte Größe:")" is "$(captioned "Gesuchte Größe:")" "text|Gesuchte Größe:"
shot note
key Tab
shot result
key shift+Tab
ring_seen "text" "Notiz:" "$work/note.png" "$work/result.png"
ring_seen "text" "Gesuchte Größe:" "$work/result.png" "$work/note.png"

# Alt with a letter types nothing into the note, nor into the record; Alt alone reaches the menu.
xdotool type --delay 50 "ab"
key alt+d
key alt+shift+x
check "Alt with a letter typed nothing: $(field_of "text" "Notiz:" 6)" is "$(field_of "text" "Notiz:" 6)" "ab"
key alt
check "Alt reaches the menu" has_state "menu bar" "" focused
key alt

kill "$pid"
wait "$pid" 2>/dev/null || true

# A fresh window: the focus events a screen reader speaks on the way through a translation by keys. The
# focus stops only at each step's control (and at the items of a drop-down while it is open), and it
# arrives in the note box, the next step, with the result in what a screen reader says there.
start_program "the focus events"
timeout 120 /usr/bin/python3 -u - >"$work/focus-events" 2>/dev/null <<'PYTHON' &
import pyatspi


def spoken(event):
    if event.detail1 == 1 and event.source is not None:
        node = event.source
        # As in accessible(): at-spi2-core 2.50 and later name the push button's role "button".
        role = "push button" if node.getRole() == pyatspi.ROLE_PUSH_BUTTON else node.getRoleName()
        # A list is told by its caption: its name is its choice, and Qt 6.11 gives the list the focus
        # again, with its new choice, as its drop-down closes, which is no stop of its own.
        captions = [relation.getTarget(i).name for relation in node.getRelationSet()
                    if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                    for i in range(relation.getNTargets())]
        name = captions[0] if captions else node.name
        print(f"{role}|{name}|{node.description}", flush=True)


pyatspi.Registry.registerEventListener(spoken, "object:state-changed:focused")
print("listening", flush=True)
pyatspi.Registry.start()
PYTHON
listener=$!
wait_until grep -qsx listening "$work/focus-events" || check "the screen reader's listener started" false
translate_men_shoes_eu_42_to_us
wait_until grep -q '^text|Notiz:|' "$work/focus-events" || true
kill "$listener"
stops=$(grep -v -e '^list item|\|^list|' -e '^listening$' "$work/focus-events" | cut -d'|' -f1,2 | uniq | tr '\n' ';')
check "the focus stops only at each step's control: $stops" is "$stops" \
    "radio button|Mann;combo box|Wählen Sie ein Objekt:;combo box|Bekanntes Maß:;combo box|Bekannte Größe:;combo box|Gesuchtes Maß:;push button|Übersetzen;text|Notiz:;"
arrival=$(grep -v '^listening$' "$work/focus-events" | tail -n 1)
check "the note box is spoken with the result as the focus arrives: $arrival" is "$arrival" "text|Notiz:|Gesuchte Größe: 9"
focused=$(accessible | awk -F'|' '$3 ~ /(^|,)focused(,|$)/ { print $1 "|" $2 }' | tr '\n' ';')
check "exactly one object reports the focus: $focused" is "$focused" "text|Notiz:;"
kill "$pid"
wait "$pid" 2>/dev/null || true

# Under the Russian interface a screen reader reads every name in Cyrillic, where the texts shown write
# some letters in Latin; each flag is named in its own language, whatever the interface speaks.
start_program "the Russian names"
click 159 12
click 30 112
key space
key Escape
tree=$(accessible)
for named in "radio button|Мужчина|" "push button|ВЫХОД|" "label|Известный размер:|" "list item|Обувь|" \
    "menu item|Открыть файл|" "popup menu|Сохранить файл|" \
    "push button|Deutsch|" "push button|English|" "push button|Русский|" "push button|Español|" \
    "push button|Türkçe|"; do
    check "a screen reader reads $named" contains "$tree" $'\n'"$named"
done
mixed=$(/usr/bin/python3 -c '
import re, sys
for line in sys.stdin:
    name = line.split("|")[1]
    if re.search(r"\b(?=\w*[A-Za-z])(?=\w*[\u0400-\u04ff])\w+", name):
        print(name)' <<<"$tree" | sort -u | tr '\n' ';')
check "no name mixes Latin and Cyrillic letters in a word: $mixed" is "$mixed" ""

# A dialog of the program's, once it takes the keys and shows what it holds.
dialog_shown() {
    if ! box=$(message_box) || ! wait_until focused_on "$box" || ! wait_until painted "$box"; then
        echo "FAIL: no $1 that takes the keys" >&2
        exit 1
    fi
}
# A message box and a file dialog ring their focus as the window does, 2 px and at least 3:1, once the
# keyboard is used: the box of message 5 from BEENDEN, its OK with the focus and with it on Cancel.
click 262 499
dialog_shown "message box"
# The place of the object with this role and name, or of the focused one, in the box's window. The first
# is taken with the list read to its end: a reader that left early would break the lister's pipe.
in_box() {
    local relative
    relative=$(accessible | awk -F'|' -v role="$1" -v name="$2" \
        '!found && $1 == role && (name == "" ? $3 ~ /(^|,)focused(,|$)/ : $2 == name) { print $5; found = 1 }')
    read -r x y w h <<<"$relative"
    read -r bx by < <(xwininfo -id "$box" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { print x, $NF }')
    read -r wx wy < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { print x, $NF }')
    echo "$((x + wx - bx)) $((y + wy - by)) $w $h"
}
key Tab
import -window "$box" "$work/box-cancel.png"
key shift+Tab
import -window "$box" "$work/box-ok.png"
read -r x y w h < <(in_box "push button" "OK")
check "the message box's OK shows its focus: $("$here/pixels.py" ring "$work/box-ok.png" "$work/box-cancel.png" "$x" "$y" "$w" "$h")" \
    "$here/pixels.py" ring "$work/box-ok.png" "$work/box-cancel.png" "$x" "$y" "$w" "$h"
key Escape
wait_until_closed "$box"
# The open dialog: the file name field with the focus, and with it on the next control.
key alt Down Return
dialog_shown "open dialog"
import -window "$box" "$work/dialog-name.png"
read -r x y w h < <(in_box "text" "")
key Tab
import -window "$box" "$work/dialog-next.png"
check "the open dialog's file name shows its focus: $("$here/pixels.py" ring "$work/dialog-name.png" "$work/dialog-next.png" "$x" "$y" "$w" "$h")" \
    "$here/pixels.py" ring "$work/dialog-name.png" "$work/dialog-next.png" "$x" "$y" "$w" "$h"
key Escape
kill "$pid"
wait "$pid" 2>/dev/null || true

# A dark desktop palette (qt6ct's "darker" scheme) leaves the window's colours as they are: the wearer
# buttons' texts black on LightBlue, their circles white.
mkdir -p "$work/config/qt6ct"
printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\n' \
    >"$work/config/qt6ct/qt6ct.conf"
start_program "the dark palette" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORMTHEME=qt6ct
grep -q 'libqt6ct\.so' "/proc/$pid/maps" || check "the dark palette's platform theme was loaded" false
shot dark
for group in Mann Frau Kind; do
    read -r x y w h < <(field_of "radio button" "$group" 5)
    check "$group reads black on LightBlue under a dark palette: $("$here/pixels.py" text "$work/dark.png" $((x + 18)) "$y" $((w - 18)) "$h" 173,216,230)" \
        "$here/pixels.py" text "$work/dark.png" $((x + 18)) "$y" $((w - 18)) "$h" 173,216,230
    circle=$(colour_at $((x + 7)) $((y + h / 2)))
    check "$group's circle is white under a dark palette: $circle" contains "$circle" "srgb(25"
done
kill "$pid"
wait "$pid" 2>/dev/null || true

# A desktop that prefers dark through its platform theme: KDE's colour scheme, which Qt 6.5 and later read
# as the desktop's colour scheme, handing out Fusion's dark palette for it. The window looks exactly as on
# a light desktop.
mkdir -p "$work/kde"
printf '[General]\nColorScheme=BreezeDark\n[Colors:Window]\nBackgroundNormal=35,38,41\nForegroundNormal=239,240,241\n[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=239,240,241\n[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=239,240,241\n' \
    >"$work/kde/kdeglobals"
start_program "a desktop that prefers dark" XDG_CONFIG_HOME="$work/kde" XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=6
shot kde-dark
# ImageMagick 7 follows the count with its share of the whole in brackets.
difference=$(compare -metric AE "$work/window.png" "$work/kde-dark.png" null: 2>&1 || true)
difference=${difference%% *}
check "the window on a desktop that prefers dark looks as on a light one: $difference pixels differ" \
    is "$difference" 0
kill "$pid"
wait "$pid" 2>/dev/null || true

# At 1.5, 2 and 3 times the scale, through Qt's scale factor and through the desktop's Xft.dpi, on a
# 1280 x 800 and a 1920 x 1080 screen, each with a window manager's frame: the whole window lies on the
# screen, so every control is seen where Tab reaches it. At the scale of 1 it keeps its size.
start_x_server -screen 0 1280x800x24 -screen 1 1920x1080x24 -dpi 96
start_window_manager "$x_display.0" "$x_display.1"
# The window manager gives a window it frames the extents of its frame.
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q ' = '; }
# Prints, for each screen and setting: the screen's size, the setting, and the window's place and size.
scales() {
    local screen size setting how value
    for screen in 0 1; do
        export DISPLAY=$x_display.$screen
        size=$(xwininfo -root | awk '/Width/ { w = $NF } /Height/ { print w "x" $NF }')
        for setting in "factor 1" "factor 1.5" "factor 2" "factor 3" "dpi 144" "dpi 192" "dpi 288"; do
            read -r how value <<<"$setting"
            if [[ $how == dpi ]]; then
                xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$value"
                LC_ALL=de_DE.UTF-8 "$program" &
            else
                xprop -root -remove RESOURCE_MANAGER
                QT_SCALE_FACTOR=$value LC_ALL=de_DE.UTF-8 "$program" &
            fi
            window=$(wait_for_window mensurio 60)
            wait_until framed "$window"
            xwininfo -id "$window" | awk -v what="$size $setting" '/Absolute upper-left X/ { x = $NF }
                /Absolute upper-left Y/ { y = $NF } /Width/ { w = $NF } /Height/ { h = $NF }
                END { print what, x, y, w, h }'
            kill $!
            wait $! 2>/dev/null || true
        done
    done
}
places=$(scales 2>/dev/null)
while read -r screen how value x y w h; do
    read -r sw sh <<<"${screen/x/ }"
    check "at $how $value on $screen the window lies on the screen: $x $y $w $h" \
        test "$x" -ge 0 -a "$y" -ge 0 -a $((x + w)) -le "$sw" -a $((y + h)) -le "$sh"
done <<<"$places"
check "seven settings on each of two screens were measured: $(wc -l <<<"$places")" is "$(wc -l <<<"$places")" 14
check "at the scale of 1 the window keeps its size: $(grep -c ' factor 1 .* 351 522$' <<<"$places")" \
    is "$(grep -c ' factor 1 .* 351 522$' <<<"$places")" 2

# On Wayland: the window's fixed size, and a message box that belongs to the window, with an empty
# caption from its first title on. A screen reader's press of BEENDEN asks, as headless Weston has no
# keyboard; its Cancel answers.
command -v weston >/dev/null || check "weston is there; scripts/install-deps.sh test installs it" false
# shellcheck source=scripts/weston.sh
source "$here/../../scripts/weston.sh"
weston_pid=""
start_weston "$work/runtime" mensurio-look "$work/weston.log" || check "weston started" false
XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=mensurio-look QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
    LC_ALL=de_DE.UTF-8 "$program" 2>"$work/wayland.log" &
pid=$!
press() {
    timeout 90 /usr/bin/python3 - "$@" <<'EOF'
import sys
import time

import pyatspi


def find(node, role, name):
    if node.getRole() == role and node.name == name:
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = child is not None and find(child, role, name)
        if found:
            return found
    return None


deadline = time.monotonic() + 60
while time.monotonic() < deadline:
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "mensurio":
            button = find(app, pyatspi.ROLE_PUSH_BUTTON, sys.argv[1])
            if button:
                button.queryAction().doAction(0)
                sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
EOF
}
check "BEENDEN pressed on Wayland" press BEENDEN
check "Abbrechen pressed in the message box" press Abbrechen
log=$(wayland_log "$work/wayland.log")
kill -0 "$pid" 2>/dev/null || check "the program runs on Wayland: $(grep -v ' -> \| <- ' <<<"$log")" false
requests=$(grep -oE 'xdg_toplevel@[0-9]+\.[a-z_]+\(.*\)' <<<"$log")
toplevels=$(grep -oE 'get_toplevel\(new id xdg_toplevel@[0-9]+\)' <<<"$log" | grep -oE '@[0-9]+')
main=$(head -n 1 <<<"$toplevels") box=$(sed -n 2p <<<"$toplevels")
check "the window's size is fixed: $(grep -E "$main\.set_m(in|ax)_size" <<<"$requests" | tr '\n' ' ')" \
    contains "$requests" "xdg_toplevel$main.set_min_size(351, 522)"$'\n'"xdg_toplevel$main.set_max_size(351, 522)"
check "the message box has the window as its parent" contains "$requests" "xdg_toplevel$box.set_parent(xdg_toplevel$main)"
titles=$(grep '\.set_title(' <<<"$requests" | sort | uniq -c | tr '\n' ' ')
check "every title sent is empty: $titles" is "$(grep '\.set_title(' <<<"$requests" | grep -vc '\.set_title("")$')" 0
check "both toplevels were given a title: $titles" is "$(grep -c '\.set_title(' <<<"$requests")" 2

echo "$((checks - failures)) passed, $failures failed"
((failures == 0))
