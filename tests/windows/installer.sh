#!/usr/bin/env bash
# The installer as Windows Installer runs it, under Wine: it puts mensurio.exe under Program Files with a
# Start-menu entry and an entry under installed apps, replaces an older or equal Mensurio, refuses to go
# over a newer one, and uninstalls whole. Opened as by double-click, it shows its dialogs in a real X
# server, driven by real key presses: where it installs, then that it has, or that nothing changed when
# cancelled; Remove over the same build; a refusal in words. Usage: installer.sh
# path/to/Mensurio-1.5-x64.msi path/to/mensurio_window_texts.exe
set -euo pipefail

msi=$(realpath "$1")
window_texts=$(realpath "$2")
build=$(dirname "$msi")
here=$(dirname "$(realpath "$0")")
windows=$here/../../packaging/windows
# Wine finds the project's cache through the home.
keep_home=1
# shellcheck source=tests/e2e/preamble.sh
source "$here/../e2e/preamble.sh"
failure_details() {
    import -window root "${TMPDIR:-/tmp}/mensurio-installer-failed.png" 2>/dev/null &&
        echo "The screen as it was: ${TMPDIR:-/tmp}/mensurio-installer-failed.png" >&2
    return 0
}
# A prefix of its own, so that nothing installed here stays behind for the other tests.
export WINEPREFIX=$work/prefix
installer=""
before_end() { wineserver -k 2>/dev/null || true; }
start_display
wine() { "$here/../../scripts/windows/wine.sh" "$@"; }

# The same installer at another version, as an older or newer release would be, or of another program file.
# Usage: installer_at VERSION [PROGRAM]
installer_at() {
    local output
    output=$(mktemp --suffix=.msi "$work/Mensurio-$1.XXXXXX")
    "$windows/make-installer.sh" "$1" "${2:-$build/mensurio.exe}" "$output" 2>/dev/null
    echo "$output"
}
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }'; }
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

# Wine gives the keys to the window the window manager activates, as Windows does to a dialog it opens.
start_window_manager "$DISPLAY"
# Wine answers the window manager's ping from its X11 driver, before the installer has read the key from
# its queue: the time a key takes there is waited for instead.
answered() { sleep 0.25; }
# The installer opened as by double-click, with the dialogs of its own, until it ends.
open_installer() {
    wine msiexec /i "$1" >/dev/null 2>&1 &
    installer=$!
}
# The words of the installer's window with the caption given, one a line, as Windows reads them out.
window_words() { wine "$window_texts" "$1" 2>/dev/null | tr -d '\r'; }
# Waits at most SECONDS for a window of the installer with the caption CAPTION, "Mensurio Setup" unless
# given, among whose words is the line TEXT, and keeps it in $dialog.
# Usage: wait_for_installer TEXT SECONDS [CAPTION]
wait_for_installer() {
    local id caption=${3:-Mensurio Setup} deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --onlyvisible --class msiexec.exe 2>/dev/null); do
            if [[ "$(xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null)" == "_NET_WM_NAME = \"$caption\"" ]] &&
                window_words "$caption" | grep -qxF "$1"; then
                dialog=$id
                return 0
            fi
        done
        sleep 0.2
    done
    fail "no window \"$caption\" says \"$1\"; it says: $(window_words "$caption" | paste -sd '|')"
}
dialog_says() { window_words "Mensurio Setup" | grep -qxF "$1"; }
# Presses KEY in the installer's dialog; a key for its own window, as the user's focus is there.
press() {
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    key "$1"
}
# Waits for the installer to end with its last dialog, and keeps its exit status in $status.
wait_for_installer_end() {
    for _ in $(seq 100); do
        kill -0 "$installer" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$installer" 2>/dev/null && fail "the installer did not end with its last dialog"
    status=0
    wait "$installer" || status=$?
    installer=""
    # Windows Installer takes no other install while a process of this one still runs in the prefix.
    local process busy
    for _ in $(seq 100); do
        busy=""
        for process in $(pgrep -f 'msiexec\.exe' || true); do
            tr '\0' '\n' <"/proc/$process/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && busy=1
        done
        [[ -z "$busy" ]] && return 0
        sleep 0.1
    done
    fail "a process of the installer still runs after its end"
}

# Cancel (Escape) on the first dialog, which says where the program goes, leaves nothing behind. The first
# start makes the prefix, which takes a while.
open_installer "$msi"
wait_for_installer "Install Mensurio 1.5" 120
dialog_says 'C:\Program Files\Mensurio\' || fail "the first dialog names no folder"
press Escape
wait_for_installer "Setup was cancelled" 30
press Return
wait_for_installer_end
((status != 0)) || fail "cancelled, the installer reports success"
[[ ! -e "$program" && -z "$(installed)" ]] || fail "cancelled, the installer installed: $(installed)"

# Install, the default button, and the last dialog says so and where; closing it ends the installer.
open_installer "$msi"
wait_for_installer "Install Mensurio 1.5" 30
press Return
wait_for_installer "Mensurio is installed" 60
dialog_says 'C:\Program Files\Mensurio\' || fail "the last dialog names no folder"
press Return
wait_for_installer_end
((status == 0)) || fail "installing with the dialogs failed"
cmp -s "$program" "$build/mensurio.exe" || fail "the dialogs' install holds no copy of mensurio.exe"
[[ "$(installed | cut -d' ' -f2)" == 1.5 ]] || fail "the dialogs' install is not listed: $(installed)"

# The same build opened again offers to remove it, and Remove, the default, removes it.
open_installer "$msi"
wait_for_installer "Mensurio 1.5 is already installed in this folder:" 30
press Return
wait_for_installer "Mensurio has been removed from this computer." 60
dialog_says "Mensurio is installed" && fail "the last dialog also says the program is installed"
press Return
wait_for_installer_end
((status == 0)) || fail "removing with the dialogs failed"
[[ ! -e "$program" && -z "$(installed)" ]] || fail "the dialogs' Remove left $(installed)"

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

# The same sources make the same installer, whatever the clock says meanwhile.
first=$(SOURCE_DATE_EPOCH=1500000000 installer_at 1.5)
sleep 1.1
cmp -s "$first" "$(SOURCE_DATE_EPOCH=1500000000 installer_at 1.5)" || fail "two installers of the same sources differ"
# A rebuild of the same version with other bytes is another product, which replaces the first build.
mkdir "$work/rebuilt"
cp "$build/mensurio.exe" "$work/rebuilt/"
printf 'rebuilt' >>"$work/rebuilt/mensurio.exe"
rebuilt=$(installer_at 1.5 "$work/rebuilt/mensurio.exe")
[[ "$(product_code "$rebuilt")" != "$(product_code "$msi")" ]] || fail "the rebuild has the first build's product code"
wine msiexec /i "$rebuilt" /qn || fail "a rebuild of 1.5 did not install"
[[ "$(installed | wc -l)" == 1 ]] || fail "the rebuild stands beside the first build: $(installed)"
[[ "$(installed | cut -d' ' -f1)" == "$(product_code "$rebuilt")" ]] || fail "the rebuild did not replace the first build"

wine msiexec /i "$(installer_at 1.6)" /qn || fail "installing 1.6 failed"
if wine msiexec /i "$msi" /qn; then
    fail "1.5 went over 1.6"
fi
[[ "$(installed | cut -d' ' -f2)" == 1.6 ]] || fail "1.6 is not what is installed: $(installed)"
# Opened by double-click, the refusal is said, and then that the installer failed. Wine says the refusal in
# a message box of its own, where Windows uses the installer's error dialog.
open_installer "$msi"
wait_for_installer "A newer version of Mensurio is already installed." 60 "Install Failed"
press Return
wait_for_installer "Setup has failed" 30
press Return
wait_for_installer_end
((status != 0)) || fail "the refused installer reports success"
[[ "$(installed | cut -d' ' -f2)" == 1.6 ]] || fail "the refusal changed what is installed: $(installed)"

status=0
wine msiexec /x "$(installed | cut -d' ' -f1)" /qn || status=$?
((status == 0)) || fail "uninstalling failed with $status"
[[ -z "$(installed)" ]] || fail "still listed after uninstalling: $(installed)"
[[ ! -e "$program" && -z "$(start_entry)" ]] || fail "files stayed after uninstalling"
echo "1 passed, 0 failed"
