# Sourced by the end-to-end scripts that run inside dbus-run-session: starts the accessibility bus, whose
# process then is $bus, and gives accessible(), the program's objects as a screen reader lists them.
# shellcheck shell=bash disable=SC2034

# The accessibility bus as a desktop session starts it; Qt then speaks AT-SPI without waiting for a
# screen reader to ask.
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x "$launcher" ]] || {
    echo "FAIL: no $launcher; scripts/install-deps.sh test installs at-spi2-core" >&2
    exit 1
}
"$launcher" --launch-immediately &
bus=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Every accessible object of the program as a screen reader lists it:
# role|name|state,state,...|the captions it is labelled by|x y width height in the window|its text
accessible() {
    timeout 60 /usr/bin/python3 - <<'EOF'
import pyatspi


# at-spi2-core 2.50 and later name the push button's role "button"; the role is the same.
def role_of(node):
    return "push button" if node.getRole() == pyatspi.ROLE_PUSH_BUTTON else node.getRoleName()


def walk(node):
    states = ",".join(pyatspi.stateToString(s) for s in node.getState().getStates())
    captions = ";".join(relation.getTarget(i).name for relation in node.getRelationSet()
                        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                        for i in range(relation.getNTargets()))
    try:
        # Qt adds the window's place to the size of extents in window coordinates; the screen's hold.
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        extents = f"{box.x - frame.x} {box.y - frame.y} {box.width} {box.height}"
    except NotImplementedError:
        extents = ""
    try:
        text = node.queryText().getText(0, 200).replace("\n", " ")
    except NotImplementedError:
        text = ""
    yield f"{role_of(node)}|{node.name}|{states}|{captions}|{extents}|{text}"
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name.lower() == "mensurio":
        frame = app.getChildAtIndex(0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print("\n".join(walk(app)))
EOF
}
