#!/usr/bin/env bash
# Shows that the Windows program file and its installer are the same bytes whoever builds them and
# wherever the sources and the cache lie: builds them here (as scripts/windows/build.sh does), then once
# more from a copy of the sources in another folder, with a cache folder of its own, as the user nobody
# when run as root, and compares the two.
# Usage: same-bytes.sh [PRESET] [--new-qt], PRESET windows (default) or windows-ci.
#   By default the second cache gets a copy of this cache's Windows Qt at its own path, and only the
#   program and its installer are built again: a few minutes. With --new-qt it builds Windows' Qt anew
#   into the second cache, which shows that Qt too is the same from any cache (about 10 minutes on 6
#   cores, 27 on 2).
# SOURCE_DATE_EPOCH must be set, as the make targets set it.
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=windows new_qt=no
for argument in "$@"; do
    case $argument in
    --new-qt) new_qt=yes ;;
    windows | windows-ci) preset=$argument ;;
    *)
        echo "usage: $0 [windows | windows-ci] [--new-qt]" >&2
        exit 2
        ;;
    esac
done
: "${SOURCE_DATE_EPOCH:?is unset: run make windows-same-bytes, which sets it}"

# Windows' Qt builds only on Debian 12, so elsewhere both builds run in a Debian 12 root, as build.sh's do.
release=$(cat /etc/debian_version 2>/dev/null || echo unknown)
if [[ $release != 12.* ]]; then
    echo "same-bytes.sh: this system is Debian $release; building in a Debian 12 (bookworm) root" >&2
    passed=(SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH")
    [[ -z "${MENSURIO_JOBS:-}" ]] || passed+=(MENSURIO_JOBS="$MENSURIO_JOBS")
    exec scripts/debian-root.sh --in-place --cache bookworm env "${passed[@]}" \
        scripts/windows/same-bytes.sh "$@"
fi

scripts/windows/build.sh "$preset"
qt=$(scripts/windows/build-qt.sh)
# shellcheck source=scripts/cache.sh
source scripts/cache.sh
# shellcheck source=scripts/copy-sources.sh
source scripts/copy-sources.sh

place=$(mktemp -d /var/tmp/mensurio-same-bytes.XXXXXX)
chmod 755 "$place"
builder=()
if ((EUID == 0)); then
    builder=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
finish() {
    # The Wine server the second build's picture step started would go on using the second cache.
    [[ ! -d "$place/cache/wine" ]] ||
        "${builder[@]}" env WINEPREFIX="$place/cache/wine" wineserver -k 2>/dev/null || true
    rm -rf "$place"
}
trap finish EXIT

# The sources copied as the package check copies them.
sources=$place/another-place/sources
mkdir -p "$place/cache" "$place/home"
copy_sources "$sources"
if [[ $new_qt == no ]]; then
    # The Qt is only read, so hard links do where the two caches share a file system.
    cp -al "$qt" "$place/cache/" 2>/dev/null || cp -a "$qt" "$place/cache/"
fi
((EUID != 0)) || chown -R nobody:nogroup "$sources" "$place/cache" "$place/home"

echo "same-bytes.sh: building again in $sources with the cache $place/cache${builder:+, as nobody}" >&2
log=$place/second-build.log
# The tests are left out: the program file and the installer are the same without them.
# shellcheck disable=SC2016
(cd "$sources" && "${builder[@]}" env HOME="$place/home" TMPDIR="$place/home" MENSURIO_CACHE="$place/cache" \
    sh -c 'qt=$(scripts/windows/build-qt.sh) && export MENSURIO_WINDOWS_QT="$qt" &&
        cmake --preset "$1" -DBUILD_TESTING=OFF && cmake --build --preset "$1" --target mensurio_installer' \
    sh "$preset") >"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    echo "same-bytes.sh: the second build failed" >&2
    exit 1
}

status=0
# Neither program file may name a folder of the machine that built it: the tree, the cache, or what Qt was
# built in there. A copy of the Qt would carry the same folder into both builds, so they would agree.
for program in build-windows/mensurio.exe "$sources/build-windows/mensurio.exe"; do
    for folder in "$PWD" "$sources" "$cache_root" "$place/cache"; do
        if grep -qaF "$folder" "$program"; then
            named=$(strings -a "$program" | grep -F "$folder" | head -n 1)
            echo "same-bytes.sh: $program names $folder: $named" >&2
            status=1
        fi
    done
done
version=$(sed -n 's/^project(Mensurio VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for file in mensurio.exe "Mensurio-$version-x64.msi"; do
    first=$(sha256sum <"build-windows/$file")
    second=$(sha256sum <"$sources/build-windows/$file")
    echo "same-bytes.sh: $file ${first%% *} here, ${second%% *} in the second build" >&2
    if [[ $first != "$second" ]]; then
        status=1
        cmp -l "build-windows/$file" "$sources/build-windows/$file" | head -n 5 >&2 || true
    fi
done
if ((status != 0)); then
    echo "same-bytes.sh: what the build gives depends on where it was made (above)" >&2
    exit 1
fi
echo "same-bytes.sh: the second build, in another folder with another cache, gave the same bytes" >&2
