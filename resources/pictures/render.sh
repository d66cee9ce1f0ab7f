#!/bin/bash
# Renders the window's pictures and the program icon from the SVG sources in src/
# into the files shipped next to this script, and the Windows program file's icon into
# packaging/windows/mensurio.ico.
#
#   ./render.sh            render every picture
#   ./render.sh NAME...    render only these (NAME as in the table below, e.g. button_Deutsch,
#                          or mensurio.ico for the Windows icon)
#
# Needs, from Debian packages:
#   rsvg-convert              (librsvg2-bin)  SVG -> PNG
#   convert, identify         (imagemagick)   PNG -> JPEG, PNG colour type, size check
#   icotool                   (icoutils)      PNG -> the Windows icon
# The script installs nothing; it stops and names the missing packages instead.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$here/src

# name                  output format   width height   source, where it is not src/NAME.svg
# format: jpeg = JPEG (quality 92, no alpha)
#         rgb  = PNG, colour type RGB (no alpha channel)
#         rgba = PNG, colour type RGB with alpha
pictures=(
    "button_Deutsch      jpeg 244 242"
    "button_Englisch     jpeg 154 135"
    "button_Russisch     jpeg 300 300"
    "button_Spanisch     jpeg 302 241"
    "button_Tuerkisch    jpeg 368 243"
    "button_uebersetzen  rgb  102  88"
    "button_Speichern    rgba 512 505"
    "pictureBox_Start    rgba 105 151"
    "pictureBox_Mann     jpeg  56  87"
    "pictureBox_Frau     jpeg  66  91"
    "pictureBox_Kind     jpeg  67  89"
    "pictureBox_Logo     rgba 469 295"
    "mensurio-icon       rgba  48  48"
    # the icon in the other sizes of the hicolor theme, which desktops and software centres look up
    "mensurio-icon-16    rgba  16  16  mensurio-icon"
    "mensurio-icon-32    rgba  32  32  mensurio-icon"
    "mensurio-icon-64    rgba  64  64  mensurio-icon"
    "mensurio-icon-128   rgba 128 128  mensurio-icon"
    "mensurio-icon-256   rgba 256 256  mensurio-icon"
)

missing=()
command -v rsvg-convert >/dev/null 2>&1 || missing+=(librsvg2-bin)
if ! convert -version 2>/dev/null | grep -q ImageMagick ||
   ! identify -version 2>/dev/null | grep -q ImageMagick; then
    missing+=(imagemagick)
fi
command -v icotool >/dev/null 2>&1 || missing+=(icoutils)
if ((${#missing[@]})); then
    echo "render.sh: missing tools; install them with:" >&2
    echo "    sudo apt-get install ${missing[*]}" >&2
    exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Settings that keep the output byte for byte the same from run to run:
# no metadata, no time stamps in PNG files.
strip=(-strip -define "png:exclude-chunks=date,time")

wanted=("$@")
rendered=0
for row in "${pictures[@]}"; do
    read -r name format width height source <<<"$row"
    if ((${#wanted[@]})); then
        match=0
        for w in "${wanted[@]}"; do [[ $w == "$name" ]] && match=1; done
        ((match)) || continue
    fi
    svg=$src/${source:-$name}.svg
    [[ -f $svg ]] || { echo "render.sh: $svg not found" >&2; exit 1; }
    png=$tmp/$name.png
    rsvg-convert --format=png --width="$width" --height="$height" --output="$png" "$svg"

    case $format in
        jpeg)
            out=$here/$name.jpg
            convert "$png" -background white -alpha remove -alpha off "${strip[@]}" \
                -sampling-factor 1x1 -quality 92 "JPEG:$out"
            expect="JPEG"
            ;;
        rgb)
            out=$here/$name.png
            convert "$png" -background white -alpha remove -alpha off "${strip[@]}" "PNG24:$out"
            expect="PNG sRGB"
            ;;
        rgba)
            out=$here/$name.png
            convert "$png" "${strip[@]}" "PNG32:$out"
            expect="PNG sRGBA"
            ;;
        *)
            echo "render.sh: unknown format $format for $name" >&2
            exit 1
            ;;
    esac

    # check the size and kind of what was written
    got=$(identify -format '%m %[channels] %wx%h' "$out")
    case $format in
        jpeg) want="JPEG srgb ${width}x${height}" ;;
        rgb)  want="PNG srgb ${width}x${height}" ;;
        rgba) want="PNG srgba ${width}x${height}" ;;
    esac
    if [[ ${got,,} != "${want,,}" ]]; then
        echo "render.sh: $out is '$got', expected '$want' ($expect)" >&2
        exit 1
    fi
    echo "$(basename "$out"): $got"
    rendered=$((rendered + 1))

    # The icon is also shipped as a scalable copy of its source, without the comments: software centres
    # take an SVG icon only where the file starts with its XML declaration or its <svg> element.
    if [[ $name == mensurio-icon ]]; then
        sed -e '/<!--.*-->/d' -e '/<!--/,/-->/d' "$svg" >"$here/mensurio-icon.svg"
        rsvg-convert --format=png --output="$tmp/plain.png" "$here/mensurio-icon.svg"
        first=$(grep -m 1 -v '^[[:space:]]*$' "$here/mensurio-icon.svg")
        if grep -q -- '<!--' "$here/mensurio-icon.svg" || [[ $first != '<?xml '* && $first != '<svg '* ]] ||
            ! cmp -s "$png" "$tmp/plain.png"; then
            echo "render.sh: mensurio-icon.svg is not a plain copy of $svg that draws the same" >&2
            exit 1
        fi
        echo "mensurio-icon.svg: the source without its comments"
    fi
done

# The Windows program file's icon, at the sizes Windows asks for: the title bar and lists at 16 to 32 px,
# Explorer's views up to 256 px. The largest picture is kept as PNG inside the icon, as Windows Vista and
# later read it; bitmaps would make the file four times as large.
match=1
if ((${#wanted[@]})); then
    match=0
    for w in "${wanted[@]}"; do [[ $w == mensurio.ico ]] && match=1; done
fi
if ((match)); then
    sizes=()
    for size in 16 20 24 32 40 48 64 96 128 256; do
        rsvg-convert --format=png --width="$size" --height="$size" --output="$tmp/ico-$size.png" \
            "$src/mensurio-icon.svg"
        sizes+=("$tmp/ico-$size.png")
    done
    out=$here/../../packaging/windows/mensurio.ico
    icotool --create --output="$out" "${sizes[@]:0:9}" --raw="${sizes[9]}"
    echo "mensurio.ico: $(icotool --list "$out" | wc -l) pictures, 16 to 256 px"
    rendered=$((rendered + 1))
fi

if ((${#wanted[@]})) && ((rendered != ${#wanted[@]})); then
    echo "render.sh: some of the names given are not in the table: ${wanted[*]}" >&2
    exit 1
fi
