#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, validates what it ships, installs it into this machine
# and starts the installed program once under Xvfb and once on a headless Weston.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/weston.sh
source scripts/weston.sh

app_id=io.github.mensurio.Mensurio
work=$(mktemp -d)
weston_pid=""
wayland_pid=""
cleanup() {
    local pid
    for pid in $wayland_pid $weston_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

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
dpkg-deb --field "$deb" Depends Recommends
recommends=$(dpkg-deb --field "$deb" Recommends)
for package in qt6-wayland qt6-translations-l10n; do
    [[ ", $recommends, " == *", $package, "* ]] || fail "the package does not recommend $package"
done

# lintian warns when it runs as root and needs no privilege to read a package, so root hands it to nobody.
lintian_dir="$work/lintian"
mkdir -p "$lintian_dir"
cp "$deb" "$lintian_dir/"
as_user=()
if ((EUID == 0)); then
    # nobody passes through the private work folder to its own folder inside, and sees nothing else.
    chmod 0711 "$work"
    chown -R nobody:nogroup "$lintian_dir"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
lintian_status=0
lintian_report=$(cd "$lintian_dir" && "${as_user[@]}" env HOME="$lintian_dir" TMPDIR="$lintian_dir" \
    timeout 600 lintian --fail-on error,warning "$lintian_dir/$(basename "$deb")" 2>&1) || lintian_status=$?
[[ -z "$lintian_report" ]] || echo "$lintian_report"
if ((lintian_status != 0)) || grep -q '^[EW]: ' <<<"$lintian_report"; then
    fail "lintian found errors or warnings (status $lintian_status)"
fi

# The files are validated as the package ships them, not as the source tree holds them.
tree="$work/tree"
dpkg-deb --extract "$deb" "$tree"
for file in usr/bin/mensurio \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    usr/share/doc/mensurio/copyright \
    usr/share/doc/mensurio/changelog.gz \
    usr/share/man/man1/mensurio.1.gz \
    usr/share/man/de/man1/mensurio.1.gz; do
    [[ -f "$tree/$file" ]] || fail "the package lacks /$file"
done
# A new version with the changelog left behind would still satisfy lintian.
gzip -dc "$tree/usr/share/doc/mensurio/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog --show-field Version --file "$work/changelog")
version=$(dpkg-deb --field "$deb" Version)
[[ "$changelog_version" == "$version" ]] ||
    fail "the changelog's latest entry is $changelog_version, the package $version"
# desktop-file-validate exits 0 on warnings, so any output counts as a failure.
report=$(desktop-file-validate "$tree/usr/share/applications/$app_id.desktop" 2>&1) || fail "desktop-file-validate: $report"
[[ -z "$report" ]] || fail "desktop-file-validate: $report"
# CI has no network, so the validator must not try to reach anything.
appstreamcli validate --no-net --strict --pedantic "$tree/usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate-tree --no-net --strict "$tree"

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
# --reinstall makes a second run over an installed package of the same version install it afresh.
# The recommended packages come along, as they do for a user, so the Wayland start below runs what users get.
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --reinstall "$deb"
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
echo "check-package: $program showed its window on X11"

# True once the log of WAYLAND_DEBUG shows the program's toplevel window committed with a buffer and the
# compositor placing it on its output, which Weston does only for a surface it maps.
wayland_window_shown() {
    local line window="" attached="" committed=""
    local -A surface_of=() surface_of_toplevel=()
    local xdg_surface='get_xdg_surface\(new id xdg_surface@([0-9]+), wl_surface@([0-9]+)\)'
    local toplevel='xdg_surface@([0-9]+)\.get_toplevel\(new id xdg_toplevel@([0-9]+)\)'
    local app_id_set='xdg_toplevel@([0-9]+)\.set_app_id\("([^"]*)"\)'
    while IFS= read -r line; do
        if [[ $line =~ $xdg_surface ]]; then
            surface_of[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
        elif [[ $line =~ $toplevel ]]; then
            surface_of_toplevel[${BASH_REMATCH[2]}]=${surface_of[${BASH_REMATCH[1]}]:-}
        elif [[ $line =~ $app_id_set && ${BASH_REMATCH[2]} == "$app_id" && -z $window ]]; then
            window=${surface_of_toplevel[${BASH_REMATCH[1]}]:-}
        elif [[ -n $window && $line == *"-> wl_surface@$window.attach(wl_buffer@"* ]]; then
            attached=yes
        elif [[ -n $attached && $line == *"-> wl_surface@$window.commit()"* ]]; then
            committed=yes
        elif [[ -n $committed && $line == *"wl_surface@$window.enter(wl_output@"* ]]; then
            return 0
        fi
    done <"$1"
    return 1
}

runtime="$work/runtime"
socket="mensurio-check-$$"
echo "check-package: starting a headless Weston"
start_weston "$runtime" "$socket" "$work/weston.log" || fail "Weston did not open its socket within 10 s"

echo "check-package: starting $program on Wayland"
# Without DISPLAY Qt cannot fall back to X11, so the window is Wayland's or none.
(cd "$work/home" && exec env -u DISPLAY HOME="$work/home" XDG_RUNTIME_DIR="$runtime" \
    WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
    "$program" >"$work/wayland.log" 2>&1) &
wayland_pid=$!
problem="no mensurio window appeared on Weston within 30 s"
for _ in $(seq 60); do
    if ! kill -0 "$wayland_pid" 2>/dev/null; then
        problem="the program ended before its window appeared on Weston"
        break
    fi
    if wayland_window_shown "$work/wayland.log"; then
        # A crash in the first events after the window is shown still counts as a failed start.
        sleep 2
        if kill -0 "$wayland_pid" 2>/dev/null; then
            problem=""
        else
            problem="the program ended right after showing its window on Weston"
        fi
        break
    fi
    sleep 0.5
done
kill "$wayland_pid" 2>/dev/null || true
wait "$wayland_pid" 2>/dev/null || true
wayland_pid=""
if [[ -n "$problem" ]]; then
    grep -v -e 'wl_callback@' -e 'wl_display@1\.delete_id' "$work/wayland.log" | tail -n 40 >&2 || true
    tail -n 20 "$work/weston.log" >&2 || true
    fail "$problem"
fi
echo "check-package: $program showed its window on Wayland; the package is good"
