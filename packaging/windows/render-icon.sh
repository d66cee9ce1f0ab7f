#!/bin/bash
# Renders the program file's icon, mensurio.ico beside this script, from the window icon's SVG at the
# sizes Windows asks for: the title bar and lists at 16 to 32 px, Explorer's views up to 256 px.
#
# Needs rsvg-convert (librsvg2-bin) and icotool (icoutils); it installs nothing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
svg=$here/../../resources/pictures/src/mensurio-icon.svg
for tool in rsvg-convert icotool; do
    command -v "$tool" >/dev/null || { echo "render-icon.sh: $tool is missing" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
small=()
for size in 16 20 24 32 40 48 64 96 128; do
    rsvg-convert --format=png --width="$size" --height="$size" --output="$tmp/$size.png" "$svg"
    small+=("$tmp/$size.png")
done
rsvg-convert --format=png --width=256 --height=256 --output="$tmp/256.png" "$svg"
# The largest picture is kept as PNG inside the icon, as Windows Vista and later read it; bitmaps would
# make the file four times as large.
icotool --create --output="$here/mensurio.ico" "${small[@]}" --raw="$tmp/256.png"
