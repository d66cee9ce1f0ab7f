#!/usr/bin/env bash
# The installer as Windows Installer runs it, under Wine: it puts mensurio.exe under Program Files with a
# Start-menu entry and an entry under installed apps, replaces an older or equal Mensurio, refuses to go
# over a newer one, and uninstalls whole. Usage: installer.sh path/to/Mensurio-1.5-x64.msi
set -euo pipefail

msi=$(realpath "$1")
build=$(dirname "$msi")
here=$(dirname "$(realpath "$0")")
windows=$here/../../packaging/windows
work=$(mktemp -d)
# A prefix of its own, so that nothing installed here stays behind for the other tests.
export WINEPREFIX=$work/prefix
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wine() { "$here/../../scripts/windows/wine.sh" "$@"; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The same installer at another version, as an older or newer release would be.
installer_at() {
    local version=$1 major minor
    IFS=. read -r major minor <<<"$version"
    (cd "$build" && wixl --arch x64 --define Version="$version" --define UpgradeBelow="$major.$minor.1" \
        --define ProgramFile=mensurio.exe \
        --define IconFile="$(realpath --relative-to="$build" "$windows/mensurio.ico")" \
        --output "$work/Mensurio-$version.msi" "$windows/mensurio.wxs" 2>/dev/null)
    echo "$work/Mensurio-$version.msi"
}
# The installed Mensurios as "ProductCode DisplayVersion", one a line.
installed() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | tr -d '\r' | awk '
        /^HKEY_/ { key = $0; sub(/.*\\/, "", key) }
        $1 == "DisplayName" && $3 == "Mensurio" { found[key] = 1 }
        $1 == "DisplayVersion" { version[key] = $3 }
        END { for (k in found) print k, version[k] }'
}
drive_c=$work/prefix/drive_c
program=$drive_c/Program\ Files/Mensurio/mensurio.exe
# Windows puts an entry of a per-machine install into the Start menu of all users; Wine puts it into the
# installing user's.
start_entry() {
    find "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" \
        "$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" \
        -maxdepth 1 -name Mensurio.lnk 2>/dev/null | head -n 1
}

wine msiexec /i "$(installer_at 1.4)" /qn || fail "installing 1.4 failed"
[[ "$(installed | cut -d' ' -f2)" == 1.4 ]] || fail "1.4 is not listed: $(installed)"

wine msiexec /i "$msi" /qn || fail "installing over 1.4 failed"
cmp -s "$program" "$build/mensurio.exe" || fail "Program Files holds no copy of mensurio.exe"
entry=$(start_entry)
[[ -n "$entry" ]] || fail "no Start-menu entry"
# The entry starts the installed program and shows the icon the installer keeps for the product.
strings "$entry" | grep -qxF 'C:\Program Files\Mensurio\mensurio.exe' || fail "the entry starts something else"
icon=$(wine reg query 'HKCR\Installer\Products' /s | tr -d '\r' | awk '
    /^HKEY_/ { key = $0 }
    $1 == "ProductName" && $3 == "Mensurio" { mensurio[key] = 1 }
    $1 == "ProductIcon" { icon[key] = $3 }
    END { for (k in mensurio) print icon[k] }')
strings -e l "$entry" | grep -qF "$icon" || fail "the entry shows no icon of the product"
cmp -s "$(wine winepath -u "$icon" | tr -d '\r')" "$windows/mensurio.ico" ||
    fail "installed apps show another icon: $icon"
# Installed apps offer no "Modify", with nothing to modify, and show where the program lies.
uninstall_entry() {
    wine reg query "HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\\$(installed | cut -d' ' -f1)" |
        tr -d '\r' | awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'
}
[[ "$(uninstall_entry NoModify)" == 0x1 ]] || fail "installed apps offer Modify"
[[ "$(uninstall_entry InstallLocation)" == 'C:\Program Files\Mensurio\' ]] ||
    fail "the install location is '$(uninstall_entry InstallLocation)'"
# The entry names no working folder, so the program never starts in its own, which users may not write.
! strings -e l "$entry" | grep -qixF 'C:\Program Files\Mensurio' || fail "the entry starts in the program's folder"
[[ "$(installed | wc -l)" == 1 ]] || fail "1.4 was not replaced: $(installed)"
[[ "$(installed | cut -d' ' -f2)" == 1.5 ]] || fail "1.5 is not listed: $(installed)"

wine msiexec /i "$(installer_at 1.5)" /qn || fail "a rebuild of 1.5 did not install"
[[ "$(installed | wc -l)" == 1 ]] || fail "the rebuild stands beside the first build: $(installed)"

wine msiexec /i "$(installer_at 1.6)" /qn || fail "installing 1.6 failed"
if wine msiexec /i "$msi" /qn; then
    fail "1.5 went over 1.6"
fi
[[ "$(installed | cut -d' ' -f2)" == 1.6 ]] || fail "1.6 is not what is installed: $(installed)"

wine msiexec /x "$(installed | cut -d' ' -f1)" /qn || fail "uninstalling failed"
[[ -z "$(installed)" ]] || fail "still listed after uninstalling: $(installed)"
[[ ! -e "$program" && -z "$(start_entry)" ]] || fail "files stayed after uninstalling"
echo "1 passed, 0 failed"
