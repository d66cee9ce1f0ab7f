#!/usr/bin/env bash
# The real program on the desktops its users have, where they meet it: with a screen reader listening over
# AT-SPI under a window manager, the window active again and its focus announced after each file dialog;
# with the viewer open, Tab among what is seen; every top-level window's frame, the window manager's or
# Qt's own Wayland decoration included, whole on the screen's available area at every scale under openbox
# and on a headless Weston; the radio buttons' circles in proportion to their text at a capped scale; and
# message boxes read in Cyrillic, named by their text where their caption is blank.
# Usage: desktop.sh path/to/mensurio
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/e2e/checks.sh
source "$here/checks.sh"
# shellcheck source=tests/e2e/preamble.sh
source "$here/preamble.sh"
pid=""
# One screen with its window manager first: a second screen's window manager would take the keyboard's
# focus now and then.
start_display -screen 0 1280x800x24 -dpi 96
start_session_bus
# shellcheck source=tests/e2e/accessible.sh
source "$here/accessible.sh"
start_window_manager "$DISPLAY"
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q ' = '; }

# Starts the program in German with the environment given after WHAT, and waits for its framed window.
# Usage: start_program WHAT [NAME=VALUE]...
start_program() {
    env "${@:2}" LC_ALL=de_DE.UTF-8 "$program" 2>/dev/null &
    pid=$!
    window=$(wait_for_window mensurio 60) || {
        echo "FAIL: no window for $1" >&2
        exit 1
    }
    wait_until framed "$window"
    xdotool windowfocus --sync "$window"
    wait_until painted "$window"
    # Once the program answers it has taken in the focus: a key before finds no active window, and Alt
    # no menu.
    answered
}
stop_program() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
# The objects that report the focus, as role|name;...
focused_objects() { accessible | awk -F'|' '$3 ~ /(^|,)focused(,|$)/ { print $1 "|" $2 }' | tr '\n' ';'; }
# Whether the objects that report the focus are exactly these.
focus_is() { [[ "$(focused_objects)" == "$1" ]]; }

# A screen reader listening, as Orca does: the open dialog's first focus and its one focused object are
# its name field; after a path typed into it and Enter, the window is active again and the viewer's text
# has the focus, announced, every time; Escape gives it back.
echo "Zeile" >"$work/a.txt"
start_program "the screen reader"
timeout 300 /usr/bin/python3 -u - >"$work/events" 2>/dev/null <<'PYTHON' &
import pyatspi


# The window an object lies in: the frame or dialog above it.
def window_of(node):
    while node is not None and node.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG,
                                                      pyatspi.ROLE_FILE_CHOOSER, pyatspi.ROLE_ALERT):
        node = node.parent
    return node.name if node is not None else ""


def heard(event):
    if event.source is None:
        return
    if event.type.startswith("window:"):
        print(f"{event.type}|{event.source.name}", flush=True)
    elif event.detail1 == 1:
        print(f"focus|{event.source.getRoleName()}|{event.source.name}|{window_of(event.source)}", flush=True)


pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused", "window:activate",
                                       "window:deactivate")
print("listening", flush=True)
pyatspi.Registry.start()
PYTHON
listener=$!
wait_until grep -qsx listening "$work/events" || fail "the screen reader's listener did not start"
for run in 1 2 3; do
    heard=$(wc -l <"$work/events")
    # Alt reaches the menu only in the window that has the keys, once the program has taken them in.
    wait_until focused_on "$window" || fail "run $run: the window does not have the keys: $(focused_objects)"
    answered
    key alt Down Return
    dialog=""
    wait_for_dialog "open dialog $run"
    wait_until focus_is "text|Dateiname:;" ||
        fail "run $run: the open dialog's name field is not the one focused object: $(focused_objects)"
    first=$(tail -n +$((heard + 1)) "$work/events" | grep '^focus|.*|Datei Öffnen$' | head -n 1)
    check "run $run: the open dialog's first focus went to its name field: $first" is "$first" \
        "focus|text|Dateiname:|Datei Öffnen"
    xdotool type --delay 40 "$work/a.txt"
    key Return
    wait_until_closed "$dialog"
    wait_until focus_is "text|Dateiinhalt;" ||
        fail "run $run: the viewer's text does not have the focus: $(focused_objects)"
    events=$(tail -n +$((heard + 1)) "$work/events" | tr '\n' ';')
    after=${events##*window:deactivate|Datei Öffnen;}
    check "run $run: the window was activated again after the dialog: $events" contains "$after" \
        "window:activate|Mensurio;"
    last=$(tail -n +$((heard + 1)) "$work/events" | grep '^focus|' | tail -n 1)
    check "run $run: the viewer's text was announced last: $last" is "$last" "focus|text|Dateiinhalt|Mensurio"
    key Escape
    wait_until focus_is "push button|BEENDEN;" ||
        fail "run $run: Escape did not give the focus back: $(focused_objects)"
done
kill "$listener" 2>/dev/null || true

# With the viewer over the wizard, Tab goes round what is seen and never reaches a covered control: Space
# on every stop of a whole round changes nothing behind the viewer. (BEENDEN and NEU would ask, and are
# passed by.)
key alt Down Down Down Return
wait_until focus_is "text|Dateiinhalt;" || fail "Information did not open the viewer: $(focused_objects)"
stops=""
for _ in $(seq 12); do
    key Tab
    stops+=$(focused_objects)
done
check "Tab reaches no covered control: $stops" is "$(grep -cE 'radio button|combo box' <<<"${stops//;/$'\n'}")" 0
check "Tab goes round the viewer, its close button and the footer: $stops" contains "$stops" \
    "push button|Schließen;text|Dateiinhalt;push button|BEENDEN;"
# Escape closes the viewer from its text.
for _ in $(seq 12); do
    focus_is "text|Dateiinhalt;" && break
    key Tab
done
key Escape
tab_round=""
for _ in $(seq 12); do
    key Tab
    tab_round+=$(focused_objects)
done
check "with the viewer closed Tab reaches the wearer groups again: $tab_round" contains "$tab_round" \
    "radio button|Frau;radio button|Kind;radio button|Mann;"
stop_program

# A message box speaks its Russian texts in Cyrillic letters, and one whose caption is a blank is named
# by its text: message 5 from BEENDEN, in Russian.
start_program "the Russian message box"
click 159 12
click 262 499
dialog=""
wait_for_dialog "message 5"
box=$(accessible | grep -v '^frame|Mensurio' | grep -E '^(alert|dialog)\|' || true)
check "message 5 is read in Cyrillic: $box" contains "$box" "alert|Вы намерены действительно закончить?|"
check "message 5 has one focused object, its OK: $(focused_objects)" focus_is "push button|OK;"
key Escape
stop_program

# Every top-level window, the window, the open dialog and the message box of BEENDEN, with the frame
# openbox gives it, lies whole on the screen at 1.5, 2 and 3 times the scale, through Qt's scale factor
# and through Xft.dpi, on 1280 x 800 and 1920 x 1080; at the scale of 1 the window keeps its size.
# The frame around a window: x y width height, from its place and the extents the window manager gives.
frame_of() {
    local left right top bottom
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | grep -oE '[0-9]+' | tr '\n' ' ')
    xwininfo -id "$1" | awk -v l="$left" -v r="$right" -v t="$top" -v b="$bottom" '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } /Width/ { w = $NF }
        /Height/ { h = $NF } END { print x - l, y - t, w + l + r, h + t + b, w, h }'
}
on_screen() {
    local x y w h
    read -r x y w h _ <<<"$2"
    ((x >= 0 && y >= 0 && x + w <= ${1%x*} && y + h <= ${1#*x}))
}
start_x_server -screen 0 1280x800x24 -screen 1 1920x1080x24 -dpi 96
display=$x_display
start_window_manager "$display.0" "$display.1"
measured=0
for screen in 0 1; do
    export DISPLAY=$display.$screen
    size=$(xwininfo -root | awk '/Width/ { w = $NF } /Height/ { print w "x" $NF }')
    for setting in "factor 1" "factor 1.5" "factor 2" "factor 3" "dpi 192" "dpi 288"; do
        read -r how value <<<"$setting"
        if [[ $how == dpi ]]; then
            xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$value"
            start_program "$size $setting"
        else
            xprop -root -remove RESOURCE_MANAGER
            start_program "$size $setting" QT_SCALE_FACTOR="$value"
        fi
        frame=$(frame_of "$window")
        check "at $setting on $size the window's frame lies on the screen: $frame" on_screen "$size" "$frame"
        if [[ $setting == "factor 1" ]]; then
            check "at the scale of 1 the window keeps its size: $frame" contains "$frame" " 351 522"
        fi
        read -r _ _ _ _ cw ch <<<"$frame"
        key alt Down Return
        dialog=""
        wait_for_dialog "the open dialog at $setting on $size"
        wait_until framed "$dialog"
        frame=$(frame_of "$dialog")
        check "at $setting on $size the open dialog's frame lies on the screen: $frame" on_screen "$size" "$frame"
        key Escape
        wait_until_closed "$dialog"
        xdotool mousemove --window "$window" $((cw * 262 / 351)) $((ch * 499 / 522)) click 1
        dialog=""
        wait_for_dialog "message 5 at $setting on $size"
        wait_until framed "$dialog"
        frame=$(frame_of "$dialog")
        check "at $setting on $size the message box's frame lies on the screen: $frame" on_screen "$size" "$frame"
        key Escape
        measured=$((measured + 1))
        stop_program
    done
done
check "six settings on each of two screens were measured: $measured" is "$measured" 12
for screen in 0 1; do DISPLAY=$display.$screen xprop -root -remove RESOURCE_MANAGER; done

# Scale 3, capped to fit 1280 x 800: the radio buttons' circles are drawn at the fitted scale, in
# proportion to their text as at the scale of 1 (13 px round beside a "Mann" 9 px high), not at the full
# factor. A screen reader gives places in the window's own pixels, three to a pixel of the shot.
export DISPLAY=$display.0
start_program "a capped scale" QT_SCALE_FACTOR=3
import -window "$window" "$work/capped.png"
read -r x y w h < <(accessible | awk -F'|' '$1 == "radio button" && $2 == "Mann" { print $5 }')
read -r x y w h <<<"$((x * 3)) $((y * 3)) $((w * 3)) $((h * 3))"
read -r round _ < <("$here/pixels.py" extent "$work/capped.png" "$x" "$y" "$w" "$h" 173,216,230)
read -r _ text < <("$here/pixels.py" extent "$work/capped.png" $((x + round + 1)) "$y" $((w - round - 1)) "$h" 173,216,230)
check "Mann's circle at a capped scale is at most twice as high as its text: $round px round, the text $text px, in $x $y $w $h" \
    test "$round" -gt 0 -a "$text" -gt 0 -a "$round" -le $((2 * text))
stop_program

# On Wayland, a headless Weston of 1280 x 800 and 1920 x 1080 with its 32 px panel: the window with Qt's
# own decoration lies within the area below the panel at 1.75, 2 and 3 times the scale, and keeps its size
# at the scale of 1 (351 x 522 and the decoration).
command -v weston >/dev/null || check "weston is there; scripts/install-deps.sh test installs it" false
# shellcheck source=scripts/weston.sh
source "$here/../../scripts/weston.sh"
for size in 1280x800 1920x1080; do
    for factor in 1 1.75 2 3; do
        runtime=$work/runtime-$size-$factor
        start_weston "$runtime" mensurio-fit "$runtime/weston.log" "$size" ||
            fail "weston did not start for $size"
        XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=mensurio-fit QT_QPA_PLATFORM=wayland QT_SCALE_FACTOR=$factor \
            WAYLAND_DEBUG=1 LC_ALL=de_DE.UTF-8 "$program" 2>"$runtime/wayland.log" &
        pid=$!
        geometry() { sed -E 's/#([0-9]+)/@\1/g' "$runtime/wayland.log" | grep -oE 'xdg_surface@[0-9]+\.set_window_geometry\([^)]*\)' | head -n 1; }
        # Once the window is drawn, its first geometry has been set.
        drawn() { grep -qE 'wl_surface[@#][0-9]+\.commit\(\)' "$runtime/wayland.log" 2>/dev/null && [[ -n "$(geometry)" ]]; }
        wait_until drawn || fail "no window on Weston at $factor on $size"
        read -r w h < <(geometry | grep -oE '\([^)]*\)' | tr -d '()' | awk -F', ' '{ print $3, $4 }')
        check "on Weston at $factor on $size the window and its decoration, $w x $h, lie below the panel" \
            test "$w" -le "${size%x*}" -a $((h + 32)) -le "${size#*x}"
        if [[ $factor == 1 ]]; then
            check "on Weston at the scale of 1 the window keeps its size: $w x $h" is "$w $h" "357 555"
        fi
        stop_program
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    done
done

echo "$((checks - failures)) passed, $failures failed"
((failures == 0))
