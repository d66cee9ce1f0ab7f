#!/usr/bin/env bash
# Runs a command of this source tree inside a fresh minimal root of a Debian release, as a new machine of
# that release has it: `mmdebstrap --variant=minbase` from this machine's Debian mirror, nothing else.
# Usage: debian-root.sh [--user | --in-place [--cache]] RELEASE COMMAND...
#                                                       for example: debian-root.sh trixie ./make.sh test
#   --user      runs COMMAND as a user who may use sudo, where it runs as root otherwise
#   --in-place  runs COMMAND in this very tree, bound into the root at its own path, instead of in a copy,
#               so that what it builds stays here, with the paths a build on this machine would have
#   --cache     binds the cache outside the clone into the root at its own path too, so that what is kept
#               there (Windows' Qt) serves the root and this machine alike
#
# The bare root is kept as a tarball in the cache outside the clone (scripts/cache.sh), named after the
# release and a hash of the mirror and the options it was made with, and made anew once it is a week old,
# so that a later run fetches nothing but what COMMAND installs. The packages COMMAND downloads are kept
# beside it. Each run unpacks a fresh copy of the root under /var/tmp, copies the sources in and throws the
# copy away afterwards. Takes root: it mounts /proc, /sys and /dev into the copy and enters it with chroot.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if ((EUID != 0)); then
    command -v sudo >/dev/null || {
        echo "debian-root: mounting and chroot take root, and sudo is missing: run this as root" >&2
        exit 1
    }
    exec sudo env MENSURIO_CACHE="${MENSURIO_CACHE:-}" CI="${CI:-}" "$0" "$@"
fi
usage() {
    echo "usage: $0 [--user | --in-place [--cache]] RELEASE COMMAND..." >&2
    exit 2
}
as_user=no in_place=no share_cache=no
while [[ "${1:-}" == --* ]]; do
    case $1 in
    --user) as_user=yes ;;
    --in-place) in_place=yes ;;
    --cache) share_cache=yes ;;
    *) usage ;;
    esac
    shift
done
(($# >= 2)) || usage
# A user of the root would not own this tree, and the cache is only shared with a build in this tree.
[[ $as_user == no || $in_place == no ]] || usage
[[ $share_cache == no || $in_place == yes ]] || usage
release=$1
shift

"$here/scripts/install-deps.sh" root

# shellcheck source=scripts/cache.sh
source "$here/scripts/cache.sh"
# The first Debian archive this machine's apt sources name, security updates aside.
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
    grep -v -e security -e '^$' | grep '/debian/$' | head -n 1 || true)
mirror=${mirror:-http://deb.debian.org/debian/}
# An archive that a mirror updates less often than its Valid-Until says, as unstable's may be, still serves.
options=(--variant=minbase --aptopt='Acquire::Check-Valid-Until "false"')
key=$(printf '%s\n' "$release" "$mirror" "${options[@]}" | sha256sum)
tarball=$cache_root/debian-$release-${key:0:12}.tar
archives=$cache_root/debian-$release-${key:0:12}-packages
mkdir -p "$cache_root" "$archives/partial"

# One run of a release at a time: they share the tarball and the packages.
exec 9>"$cache_root/.debian-$release.lock"
flock 9
if [[ ! -s "$tarball" ]] || [[ -n "$(find "$tarball" -mtime +6)" ]]; then
    echo "debian-root: making a minimal root of $release from $mirror into $tarball" >&2
    mmdebstrap --format=tar "${options[@]}" "$release" "$tarball.new" "$mirror"
    mv "$tarball.new" "$tarball"
fi

root=$(mktemp -d /var/tmp/mensurio-debian-$release.XXXXXX)
mounts=(proc sys dev dev/pts var/cache/apt/archives)
# The processes whose root is the copy: what COMMAND started and left running. One that has ended and
# waits for its parent to collect its status holds nothing any more.
in_root() {
    local link pid state
    for link in /proc/[0-9]*/root; do
        if [[ "$(readlink "$link" 2>/dev/null)" == "$root" ]]; then
            pid=${link#/proc/}
            pid=${pid%/root}
            state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
            [[ $state == Z* ]] || echo "$pid"
        fi
    done
}
cleanup() {
    local mount left deadline=$((SECONDS + 10)) signal=TERM
    # They would keep the copy's /dev busy, and run on after the copy is gone.
    left=$(in_root)
    if [[ -n "$left" ]]; then
        echo "debian-root: the command left these running in the root; ending them:" >&2
        ps -o pid=,args= -p "${left//$'\n'/,}" >&2 || true
    fi
    # TERM, then KILL after 10 s; one that outlasts that too keeps its mounts, which are then left.
    while [[ -n "$left" ]] && ((SECONDS < deadline + 10)); do
        ((SECONDS < deadline)) || signal=KILL
        # shellcheck disable=SC2086
        kill -s "$signal" $left 2>/dev/null || true
        sleep 0.1
        left=$(in_root)
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        mount=$root/${mounts[i]}
        if mountpoint -q "$mount"; then umount "$mount" || umount -l "$mount"; fi
    done
    # Only a copy with nothing of the machine's mounted in it is removed, so /dev is never touched.
    if findmnt -rn -o TARGET | grep -q "^$root"; then
        echo "debian-root: $root still has mounts; left in place" >&2
    else
        rm -rf "$root"
    fi
}
trap cleanup EXIT
tar -xf "$tarball" -C "$root"
[[ $in_place == no ]] || mounts+=("${here#/}")
[[ $share_cache == no ]] || mounts+=("${cache_root#/}")
for mount in "${mounts[@]}"; do
    source=/$mount
    [[ $mount == var/cache/apt/archives ]] && source=$archives
    mkdir -p "$root/$mount"
    mount --bind "$source" "$root/$mount"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

home=/root
user=()
if [[ $as_user == yes ]]; then
    chroot "$root" sh -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends sudo >/dev/null &&
        useradd --create-home --groups sudo builder &&
        echo "builder ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/builder && chmod 0440 /etc/sudoers.d/builder'
    home=/home/builder
    user=(setpriv --reuid=builder --regid=builder --init-groups)
fi
# The sources as a clone with the changes not yet committed: what git tracks as the working tree has it.
# An unpacked source archive is copied whole, but for its build folders.
tree=$home/mensurio
if [[ $in_place == yes ]]; then
    tree=$here
elif git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git clone --quiet --no-hardlinks "$here" "$root$home/mensurio"
    (cd "$here" && git ls-files -z --modified --others --exclude-standard |
        while IFS= read -r -d '' file; do
            if [[ -e "$file" ]]; then printf '%s\0' "$file"; fi
        done | tar --null --files-from=- -cf -) | tar -xmf - -C "$root$home/mensurio"
    (cd "$here" && git ls-files -z --deleted) | (cd "$root$home/mensurio" && xargs -0 -r rm -f --)
else
    mkdir -p "$root$home/mensurio"
    tar -C "$here" --exclude='./build*' -cf - . | tar -xmf - -C "$root$home/mensurio"
fi
[[ $as_user == no ]] || chroot "$root" chown -R builder:builder "$home/mensurio"

echo "debian-root: running $* in a fresh $release" >&2
start=$SECONDS
status=0
environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME="$home" TERM=dumb
    CI="${CI:-}")
[[ $share_cache == no ]] || environment+=(MENSURIO_CACHE="$cache_root")
chroot "$root" "${user[@]}" env -i "${environment[@]}" sh -c 'cd "$1" && shift && exec "$@"' sh "$tree" "$@" ||
    status=$?
# What the root wrote into the tree of a user who came in through sudo becomes theirs, as their own build's.
if [[ $in_place == yes && -n "${SUDO_UID:-}" && "${SUDO_UID}" != 0 ]]; then
    find "$here" -xdev -user 0 -exec chown -h "$SUDO_UID:$SUDO_GID" {} +
fi
echo "debian-root: $* in $release ended with status $status after $((SECONDS - start)) s" >&2
exit "$status"
