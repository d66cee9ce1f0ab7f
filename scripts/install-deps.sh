#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and only those that are missing.
# `install-deps.sh windows` installs what building and testing the Windows program needs instead.
set -euo pipefail

packages=(
    g++ cmake make ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev
    fonts-dejavu-core
    xvfb xauth xdotool imagemagick libxfixes3 strace
    at-spi2-core dbus-bin dbus-daemon python3-pyatspi
    clang-format
    libbenchmark-dev
    desktop-file-utils appstream dpkg-dev
    lintian weston qt6-wayland
    libxcb1-dev libwayland-dev qt6-base-private-dev qt6-translations-l10n x11-utils
    qt6ct
)

# Debian's Qt is the host Qt that the Windows Qt is built with, and it builds the picture step; Qt's own
# source comes from Debian's qt6-base source package, which dpkg-dev unpacks.
windows_packages=(
    g++ cmake make ninja-build
    qt6-base-dev qt6-base-dev-tools libgl-dev
    g++-mingw-w64-x86-64-posix dpkg-dev xz-utils
    wine wine64 fonts-wine wixl msitools icoutils
    qt6-translations-l10n fonts-dejavu-core locales
    xvfb xauth xdotool imagemagick x11-utils openbox
)
if [[ ${1:-} == windows ]]; then
    packages=("${windows_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
