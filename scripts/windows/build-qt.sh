#!/usr/bin/env bash
# Builds a static Qt for 64-bit Windows from Debian's own qt6-base source, with Debian's Qt as the host Qt,
# and prints the folder it is installed in. The folder's name carries Qt's version and a hash of the
# configure line, so a later run with the same line finds it and builds nothing.
#
# The cache lives outside the clone: /var/cache/mensurio for root, else $XDG_CACHE_HOME/mensurio (or
# ~/.cache/mensurio); MENSURIO_CACHE names another. MENSURIO_JOBS sets the build's jobs (one per core,
# at most 10, by default).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$root/scripts/install-deps.sh" windows >&2

# shellcheck source=scripts/cache.sh
source "$root/scripts/cache.sh"
cores=$(nproc)
jobs=${MENSURIO_JOBS:-$((cores < 10 ? cores : 10))}

# The Windows Qt must be the host Qt's release, so its source is the source of the installed package.
source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
qt_version=${source_version%%+*}
qt_version=${qt_version%%-*}

# Only what the program and its tests use; Debian's source lacks the Wintab headers that tablet input
# needs, and Direct2D is a second paint engine the program never asks for. Qt 6.4 builds its DirectWrite 3
# font database only along with Direct2D but refers to it regardless, so that goes too: the font database
# Qt uses unless told otherwise is GDI's, which still draws with DirectWrite.
configure=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_direct2d=OFF
    -DFEATURE_directwrite3=OFF
    -DFEATURE_network=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_xml=OFF
)
# A few of Qt's messages name their source file by its path, which would carry the name of the folder the
# source is unpacked into, a new one each time, into every program: the folder is mapped away, so that
# the same source and compiler give the same Qt, and the program the same bytes, on every machine.
path_map='-ffile-prefix-map=@WORK@=.'
# QtCore keeps the folder Qt is configured for (its prefix) as a string, which every program carries. That
# folder is the same one wherever the cache lies and whoever builds, so the program is the same bytes from
# any cache; Qt is installed there through DESTDIR and moved into the cache, from where its CMake package
# files, which find Qt relative to themselves, serve the build. Nothing is ever put in that folder, and the
# program never reads from it: its embedded qt.conf points Qt's folders elsewhere.
built_for=/opt/mensurio/qt-windows-$qt_version
toolchain=$root/cmake/windows-toolchain.cmake
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
key=$(printf '%s\n' "$source_version" "$compiler" "${configure[@]}" "$path_map" "$built_for" |
    cat - "$toolchain" | sha256sum)
prefix=$cache_root/qt-windows-$qt_version-${key:0:12}

mkdir -p "$cache_root"
# Two builds of the same Qt at once would fight over its folder; the second waits and then finds the
# first's Qt. A build of another Qt has a folder of its own and does not wait.
exec 9>"$cache_root/.qt-windows-${key:0:12}.lock"
flock 9
# The stamp is written last, so a build that was cut short is done again.
stamp=$prefix/.installed
if [[ -f $stamp ]]; then
    echo "$prefix"
    exit 0
fi

work=$(mktemp -d "$cache_root/qt-windows-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "Building Qt $qt_version for Windows into $prefix (takes a while)" >&2

# The source comes from the archive the installed package came from, through a sources list of our own and
# apt state of our own, so the machine's apt configuration and lists stay as they are.
signed_by=/usr/share/keyrings/debian-archive-keyring.gpg
apt-cache policy qt6-base-dev | awk -v v="$source_version" '
    $1 == v || $2 == v { inside = 1; next }
    inside && /^ +[0-9]+ / && $2 ~ /:\/\// { split($3, s, "/"); print $2, s[1], s[2]; next }
    inside && /^ +(\*\*\* )?[0-9]/ { inside = 0 }' |
    sort -u | while read -r uri suite component; do
        echo "deb-src [signed-by=$signed_by] $uri $suite $component"
    done >"$work/sources.list"
if [[ ! -s $work/sources.list ]]; then
    echo "build-qt.sh: no archive found that holds qt6-base $source_version" >&2
    exit 1
fi
mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
apt=(
    -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o Debug::NoLocking=true
)
apt-get "${apt[@]}" update >&2
(cd "$work" && apt-get "${apt[@]}" source "qt6-base=$source_version" >&2)
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')

start=$SECONDS
cmake -S "$source_dir" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$built_for" "${configure[@]}" \
    -DCMAKE_C_FLAGS="${path_map/@WORK@/$work}" -DCMAKE_CXX_FLAGS="${path_map/@WORK@/$work}" >&2
echo "Configured in $((SECONDS - start)) s" >&2
cmake --build "$work/build" --parallel "$jobs" >&2
echo "Built in $((SECONDS - start)) s" >&2
DESTDIR=$work/installed cmake --install "$work/build" >&2
rm -rf "$prefix"
mv "$work/installed$built_for" "$prefix"
touch "$stamp"
echo "$prefix"
