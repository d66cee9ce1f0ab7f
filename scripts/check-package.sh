#!/usr/bin/env bash
# Builds the Debian package and judges it by the tools a distribution uses: its file list, hardening-check,
# a second build from a copy of the sources in another folder that must give the same bytes, lintian, the
# desktop entry and AppStream validators, and an AppStream compose run as a software centre's catalogue
# makes it. Then installs it into this machine and starts the installed program once under Xvfb and once
# on a headless Weston.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run test package release
# shellcheck source=scripts/weston.sh
source scripts/weston.sh
# shellcheck source=scripts/copy-sources.sh
source scripts/copy-sources.sh

app_id=io.github.mensurio.Mensurio
work=$(mktemp -d)
weston_pid=""
xvfb_pid=""
program_pid=""
cleanup() {
    local pid
    for pid in $program_pid $weston_pid $xvfb_pid; do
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

# The files are judged as the package ships them, not as the source tree holds them.
tree="$work/tree"
dpkg-deb --extract "$deb" "$tree"
icons=usr/share/icons/hicolor
expected=(
    usr/bin/mensurio
    "usr/share/applications/$app_id.desktop"
    usr/share/doc/mensurio/changelog.gz
    usr/share/doc/mensurio/copyright
    "$icons/16x16/apps/$app_id.png"
    "$icons/32x32/apps/$app_id.png"
    "$icons/48x48/apps/$app_id.png"
    "$icons/64x64/apps/$app_id.png"
    "$icons/128x128/apps/$app_id.png"
    "$icons/256x256/apps/$app_id.png"
    "$icons/scalable/apps/$app_id.svg"
    usr/share/man/de/man1/mensurio.1.gz
    usr/share/man/man1/mensurio.1.gz
    "usr/share/metainfo/$app_id.metainfo.xml"
)
shipped=$(cd "$tree" && find . ! -type d -printf '%P\n' | LC_ALL=C sort)
listed=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ "$shipped" != "$listed" ]]; then
    diff <(echo "$shipped") <(echo "$listed") | grep '^[<>]' >&2 || true
    fail "the package's files, marked <, differ from the files it should ship, marked >"
fi
for png in "$tree/$icons"/*/apps/"$app_id.png"; do
    folder=$(basename "$(dirname "$(dirname "$png")")")
    size=$(identify -format '%wx%h' "$png")
    [[ "$size" == "$folder" ]] || fail "the icon in $folder is $size pixels"
done

# hardening-check asks for control-flow protection unless told: Debian 12's flags leave it out, and where
# Debian 13's pass -fcf-protection, Debian's start files carry no IBT note, so the program never has one.
# Branch protection is AArch64's; the hardening-check of Debian 13 asks for it on every architecture.
hardening=(hardening-check --nocfprotection)
if [[ "$(hardening-check --help 2>&1 || true)" == *--nobranchprotection* ]]; then
    hardening+=(--nobranchprotection)
fi
"${hardening[@]}" "$tree/usr/bin/mensurio" || fail "hardening-check found a protection missing"

# A distribution without dpkg-buildflags gets the same protections from the compiler's own options.
plain="$work/build-without-dpkg-buildflags"
cmake -S . -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMENSURIO_DPKG_BUILDFLAGS=OFF \
    -DBUILD_TESTING=OFF >"$work/plain.log" 2>&1 &&
    cmake --build "$plain" --target mensurio >>"$work/plain.log" 2>&1 || {
    tail -n 40 "$work/plain.log" >&2
    fail "the build without dpkg-buildflags failed"
}
"${hardening[@]}" "$plain/mensurio" || fail "hardening-check found a protection missing without dpkg-buildflags"
rm -rf "$plain"

# The same sources give the same package byte for byte, also from another folder, whose path has another
# length, and with time stamps of their own as a fresh clone has them.
copy="$work/another-place/sources"
copy_sources "$copy" || fail "the sources could not be copied to $copy"
echo "check-package: building the package again in $copy"
# The package is the same with or without the tests, which this build has no need of.
make -C "$copy" package CMAKE_ARGS=-DBUILD_TESTING=OFF >"$work/second-build.log" 2>&1 || {
    tail -n 40 "$work/second-build.log" >&2
    fail "the second build failed"
}
second=("$copy"/build/mensurio_*.deb)
if ! cmp "$deb" "${second[0]}"; then
    dpkg-deb --extract "${second[0]}" "$work/second-tree"
    diff <(dpkg-deb --contents "$deb") <(dpkg-deb --contents "${second[0]}") >&2 || true
    diff -r "$tree" "$work/second-tree" >&2 || true
    fail "two builds of the same sources in two folders gave different packages" \
        "(a build folder from before make set SOURCE_DATE_EPOCH keeps its time stamps: make clean)"
fi
echo "check-package: a second build in another folder gave the same package"

# The project has no home page yet, and AppStream 1.0 (Debian 13) warns of a component without one: that
# warning is the one finding allowed, as the README says.
homepage_missing='url-homepage-missing'
homepage_warned=no
appstream_validate() {
    local report status=0
    report=$(appstreamcli "$@" 2>&1) || status=$?
    echo "$report"
    if grep -q ": $homepage_missing\$" <<<"$report"; then homepage_warned=yes; fi
    if grep '^[EW]: ' <<<"$report" | grep -qv ": $homepage_missing\$" ||
        { ((status != 0)) && ! grep -q ": $homepage_missing\$" <<<"$report"; }; then
        fail "appstreamcli $1 found more than the missing home page (status $status)"
    fi
}
appstream_validate validate --no-net --strict --pedantic "$tree/usr/share/metainfo/$app_id.metainfo.xml"
appstream_validate validate-tree --no-net --strict "$tree"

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
# lintian passes on what appstreamcli validate-tree finds without saying what, so its warning is let
# through only where the validator, above, found the missing home page alone.
findings=$(grep '^[EW]: ' <<<"$lintian_report" || true)
if [[ $homepage_warned == yes ]]; then
    findings=$(grep -v '^W: mensurio: appstream-metadata-validation-failed ' <<<"$findings" || true)
fi
if [[ -n "$findings" ]] || { ((lintian_status != 0)) && [[ $homepage_warned == no ]]; }; then
    fail "lintian found errors or warnings (status $lintian_status)"
fi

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
# A software centre lists what a compose run puts into its catalogue: the component, with its icon in the
# sizes the centres show. A component that compose leaves out validates all the same. Where the PNG files
# are there, compose does not read the SVG file, so a second run has the SVG file alone.
compose() {
    local tree=$1 what=$2 catalogue="$work/catalogue-${1##*/}"
    appstreamcli compose --no-net --print-report=full --origin=mensurio --result-root="$catalogue" "$tree" ||
        fail "appstreamcli compose left the component out of the catalogue, given the $what"
    for size in 64x64 128x128; do
        [[ -f "$catalogue/usr/share/swcatalog/icons/mensurio/$size/$app_id.png" ]] ||
            fail "appstreamcli compose made no $size icon from the $what"
    done
    zgrep -q "<id>$app_id</id>" "$catalogue/usr/share/swcatalog/xml/mensurio.xml.gz" ||
        fail "the catalogue that appstreamcli compose wrote from the $what lacks the component"
    echo "check-package: appstreamcli compose put the component and its icons into the catalogue, given the $what"
}
compose "$tree" package
cp -a "$tree" "$work/svg-only"
rm "$work/svg-only/$icons"/*/apps/"$app_id.png"
compose "$work/svg-only" "SVG icon alone"

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
# --reinstall makes a second run over an installed package of the same version install it afresh.
# The recommended packages come along, as they do for a user, so the Wayland start below runs what users get.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --reinstall "$deb"
[[ "$(dpkg-query -W -f='${Status} ${Version}' mensurio)" == "install ok installed $version" ]] ||
    fail "mensurio $version is not installed after apt-get"
program=$(dpkg-query -L mensurio | grep -x '.*/bin/mensurio') || fail "the installed package has no bin/mensurio"
[[ -x "$program" ]] || fail "$program is not executable"

# Starts the installed program with the environment given after the first four arguments, writing its
# output to LOG, and fails unless the command SHOWN, given LOG, finds its window within 60 s and the program
# is still running 2 s later: a crash in the first events after the window shows is a failed start too.
# Usage: show_window WHERE LOG SHOWN SERVER_LOG [-u NAME]... [NAME=VALUE]...
show_window() {
    local where=$1 log=$2 shown=$3 server_log=$4 problem="no mensurio window appeared $1 within 60 s"
    shift 4
    (cd "$work/home" && exec env "$@" HOME="$work/home" "$program" >"$log" 2>&1) &
    program_pid=$!
    local deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            problem="the program ended before its window appeared $where"
            break
        fi
        if "$shown" "$log"; then
            sleep 2
            problem="the program ended right after showing its window $where"
            kill -0 "$program_pid" 2>/dev/null && problem=""
            break
        fi
        sleep 0.1
    done
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
    if [[ -n "$problem" ]]; then
        wayland_log "$log" | grep -v -e 'wl_callback@' -e 'wl_display@1\.delete_id' | tail -n 40 >&2 || true
        tail -n 20 "$server_log" >&2 || true
        fail "$problem"
    fi
    echo "check-package: $program showed its window $where"
}
mkdir -p "$work/home"

x11_window_shown() {
    DISPLAY="$display" xdotool search --onlyvisible --class mensurio >/dev/null 2>&1
}
echo "check-package: starting Xvfb"
# Xvfb picks a free display itself and writes its number once it takes clients; it must not reset when a
# client that came before the program leaves.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -s "$work/display" ]] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start within 60 s"; }
display=":$(cat "$work/display")"
show_window "on X11" "$work/x11.log" x11_window_shown "$work/xvfb.log" \
    -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb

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
    done < <(wayland_log "$1")
    return 1
}
runtime="$work/runtime"
socket="mensurio-check-$$"
echo "check-package: starting a headless Weston"
start_weston "$runtime" "$socket" "$work/weston.log" || fail "Weston did not open its socket within 60 s"
# Without DISPLAY Qt cannot fall back to X11, so the window is Wayland's or none.
show_window "on Wayland" "$work/wayland.log" wayland_window_shown "$work/weston.log" \
    -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1
echo "check-package: the package is good"
