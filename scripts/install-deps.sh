#!/usr/bin/env bash
# Installs the Debian packages that one or more purposes need, and only those that are missing.
# Usage: install-deps.sh PURPOSE...
#   run      build and run the program, and build its package: the build tools and Qt
#   test     the tests on top of that: X and Wayland servers, xdotool, the accessibility bus, ImageMagick,
#            a desktop's palette (qt6ct), strace, the tools that make a small file system (ext4, exFAT),
#            those that set ACLs and extended attributes, FUSE, and the X11 session management library
#   package  the Debian package: what CPack and dpkg-shlibdeps call besides the build tools
#   root     a fresh minimal root of another Debian release to run a command in: mmdebstrap, git
#   format   the formatting and its check: clang-format, and git, which lists the sources of a clone
#   bench    the benchmarks: Google's benchmark library and Qt's private headers, which they read frames by
#   release  the package check: the tools a distribution judges a package by
#   windows  the Windows build: the MinGW cross compiler, Wine and the installer tools (faketime dates
#            the installer by the sources' date)
# The make targets name the purposes they need, so each installs only its own.
set -euo pipefail

# The Windows build uses Debian's Qt as the host Qt that Windows' Qt is built with, and dpkg-dev unpacks
# Qt's own source from Debian's qt6-base source package.
# librsvg2-common is the SVG loader that appstreamcli compose reads the scalable icon with; a minimal
# Debian 13 lacks it.
# dbus-x11 gives the accessibility bus the session bus it asks for; apt would otherwise pick
# dbus-user-session, which brings systemd along as the init system.
declare -A purposes=(
    [run]="g++ cmake make ninja-build pkg-config dpkg-dev
        qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev
        libxcb1-dev libwayland-dev fonts-dejavu-core qt6-wayland qt6-translations-l10n"
    [test]="xvfb xauth xdotool x11-utils openbox imagemagick libxfixes3 weston qt6ct
        at-spi2-core dbus-bin dbus-daemon dbus-x11 python3-pyatspi strace e2fsprogs mount fuse3 libfuse3-dev xclip
        acl attr exfatprogs exfat-fuse libsm-dev libice-dev"
    [package]="file binutils"
    [root]="mmdebstrap git"
    [format]="git clang-format"
    [bench]="libbenchmark-dev qt6-base-private-dev"
    [release]="lintian devscripts desktop-file-utils appstream appstream-compose librsvg2-common"
    [windows]="g++ cmake make ninja-build dpkg-dev xz-utils qt6-base-dev qt6-base-dev-tools libgl-dev
        g++-mingw-w64-x86-64-posix wine wine64 fonts-wine wixl msitools icoutils faketime
        qt6-translations-l10n fonts-dejavu-core locales xvfb xauth xdotool imagemagick x11-utils openbox"
)

usage() {
    echo "usage: $0 PURPOSE...  (purposes: ${!purposes[*]})" >&2
    exit 2
}
(($# > 0)) || usage
packages=()
for purpose in "$@"; do
    [[ -n "${purposes[$purpose]:-}" ]] || usage
    read -r -a list <<<"${purposes[$purpose]//$'\n'/ }"
    packages+=("${list[@]}")
done

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

as_root=()
if ((EUID != 0)); then
    refuse() {
        echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
        echo "install-deps: installing them takes root, and $1." >&2
        echo "install-deps: run the same command as root, or have root install sudo and let you use it" \
            "(apt-get install sudo; usermod -aG sudo $(id -un)), then log in again" >&2
        exit 1
    }
    command -v sudo >/dev/null || refuse "sudo is missing"
    # sudo asks for a password only where one can be typed and this user is one of the groups that
    # Debian's sudoers lets in; anyone else would get sudo's own refusal, or a prompt nobody can answer.
    if ! sudo -n true 2>/dev/null; then
        [[ -t 0 ]] || refuse "sudo would ask for a password, with no terminal to type it in"
        [[ " $(id -nG) " =~ \ (sudo|admin|wheel)\  ]] || refuse "sudo does not let you"
    fi
    as_root=(sudo)
fi
echo "install-deps: installing the missing packages: ${missing[*]}"
# The package lists are fetched only where they do not know a missing package, as on a machine that
# never had them; a second purpose installed later then costs no second download of the lists. Lists too
# old for the mirror make the install fail, and it is tried once more with fresh ones. apt-cache takes an
# unknown name such as g++ for a pattern and answers for what it matches, so only answers under the exact
# names count.
updated=no
known=$(apt-cache policy "${missing[@]}" 2>/dev/null | awk -v names=" ${missing[*]} " '
    /^[^ ]/ { name = substr($0, 1, length($0) - 1) }
    /^  Candidate: / && $2 != "(none)" && index(names, " " name " ") { count++ }
    END { print count + 0 }')
if ((known < ${#missing[@]})); then
    "${as_root[@]}" apt-get update
    updated=yes
fi
# sudo clears the environment, so the setting goes through env.
install=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends "${missing[@]}")
if ! "${install[@]}"; then
    [[ "$updated" == no ]] || exit 1
    "${as_root[@]}" apt-get update
    "${install[@]}"
fi
