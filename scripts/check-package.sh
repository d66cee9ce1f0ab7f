#!/usr/bin/env bash
# Builds the Debian package, validates what it ships, installs it into this machine and starts the installed program once under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

app_id=io.github.mensurio.Mensurio
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check-package: $*" >&2
    exit 1
}

# A package left from an earlier version would otherwise be picked up in place of the new one.
rm -f build/mensurio_*.deb
make package
debs=(build/mensurio_*.deb)
[[ -f "${debs[0]}" && ${#debs[@]} -eq 1 ]] || fail "make package did not leave exactly one build/mensurio_*.deb"
deb=$(realpath "${debs[0]}")
echo "check-package: built $deb"
dpkg-deb --field "$deb" Depends

# The files are validated as the package ships them, not as the source tree holds them.
tree="$work/tree"
dpkg-deb --extract "$deb" "$tree"
for file in usr/bin/mensurio \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"; do
    [[ -f "$tree/$file" ]] || fail "the package lacks /$file"
done
# desktop-file-validate exits 0 on warnings, so any output counts as a failure.
report=$(desktop-file-validate "$tree/usr/share/applications/$app_id.desktop" 2>&1) || fail "desktop-file-validate: $report"
[[ -z "$report" ]] || fail "desktop-file-validate: $report"
# The screenshots live at the published repository's address, which the validator must not depend on reaching.
appstreamcli validate --no-net --strict --pedantic "$tree/usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate-tree --no-net --strict "$tree"

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
# --reinstall makes a second run over an installed package of the same version install it afresh.
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --reinstall --no-install-recommends "$deb"
version=$(dpkg-deb --field "$deb" Version)
[[ "$(dpkg-query -W -f='${Status} ${Version}' mensurio)" == "install ok installed $version" ]] ||
    fail "mensurio $version is not installed after apt-get"
program=$(dpkg-query -L mensurio | grep -x '.*/bin/mensurio') || fail "the installed package has no bin/mensurio"
[[ -x "$program" ]] || fail "$program is not executable"

# Runs inside the X server xvfb-run starts, so that the program and xdotool share one display.
cat >"$work/start.sh" <<'INNER'
set -u
program=$1 log=$2
"$program" >"$log" 2>&1 &
pid=$!
problem="no visible mensurio window appeared within 30 s"
for _ in $(seq 60); do
    if ! kill -0 "$pid" 2>/dev/null; then
        problem="the program ended before its window appeared"
        break
    fi
    if xdotool search --onlyvisible --class mensurio >/dev/null 2>&1; then
        # A crash in the first events after the window is shown still counts as a failed start.
        sleep 2
        if kill -0 "$pid" 2>/dev/null; then
            problem=""
        else
            problem="the program ended right after showing its window"
        fi
        break
    fi
    sleep 0.5
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if [[ -n "$problem" ]]; then
    echo "check-package: $problem" >&2
    exit 1
fi
INNER
echo "check-package: starting $program under Xvfb"
mkdir -p "$work/home"
if ! (cd "$work/home" && env -u WAYLAND_DISPLAY HOME="$work/home" QT_QPA_PLATFORM=xcb \
    xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
    bash "$work/start.sh" "$program" "$work/program.log"); then
    cat "$work/program.log" >&2
    fail "the installed program did not start"
fi
echo "check-package: $program showed its window; the package is good"
