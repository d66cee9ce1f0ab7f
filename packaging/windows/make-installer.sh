#!/usr/bin/env bash
# Makes the installer from mensurio.wxs with wixl, then gives it what wixl cannot: the dialogs a user opening
# it by double-click meets, from the tables in dialogs/, and the install location set in time.
# Usage: make-installer.sh VERSION PROGRAM OUTPUT, VERSION as MAJOR.MINOR.
set -euo pipefail

version=$1
program=$(realpath "$2")
output=$(realpath -m "$3")
here=$(dirname "$(realpath "$0")")
IFS=. read -r major minor <<<"$version"
sql() { msibuild "$output" -q "$1"; }

# The same sources give the same installer: wixl and msibuild date it by the clock, which stands still at
# SOURCE_DATE_EPOCH for them, and the program file is packed with that date too.
if [[ -n "${SOURCE_DATE_EPOCH:-}" && -z "${MENSURIO_CLOCK_SET:-}" ]]; then
    MENSURIO_CLOCK_SET=1 TZ=UTC exec faketime -f "$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"
[[ -z "${SOURCE_DATE_EPOCH:-}" ]] || touch -d "@$SOURCE_DATE_EPOCH" "$work/$(basename "$program")"

# Windows Installer tells products and packages apart by their codes alone, so each is a hash of the
# installer's version, the program file and the installer's sources, as a name-based UUID: another build
# of other bytes is another product, which replaces the one installed, and the same bytes the same one.
code() {
    local hash
    hash=$( (echo "$1 $version" && cat "$program" "$here/mensurio.wxs" "$here/mensurio.ico" "$here/make-installer.sh" \
        "$here"/dialogs/*.idt) | sha256sum)
    hash=${hash^^}
    echo "${hash:0:8}-${hash:8:4}-5${hash:13:3}-$(printf '%X' $((0x${hash:16:1} & 3 | 8)))${hash:17:3}-${hash:20:12}"
}

# wixl finds the files it packs only by paths relative to where it runs. UpgradeBelow is the next patch
# version, as wixl leaves out IncludeMaximum.
cd "$work"
wixl --arch x64 --define Version="$version" --define UpgradeBelow="$major.$minor.1" \
    --define ProductCode="$(code product)" \
    --define ProgramFile="$(basename "$program")" \
    --define IconFile="$(realpath --relative-to=. "$here/mensurio.ico")" \
    --output "$output" "$here/mensurio.wxs"

# wixl takes no package code of ours, and makes up one of its own.
msibuild "$output" -s "Mensurio $version" "The Mensurio developers" "x64;1033" "{$(code package)}"

# wixl makes every custom action a deferred one and runs it after the install's end, where a property is set
# too late for installed apps to show it: it is set at once, right after the folders are known.
sql "UPDATE \`CustomAction\` SET \`Type\` = 51 WHERE \`Action\` = 'SetInstallLocation'"
sql "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 1001 WHERE \`Action\` = 'SetInstallLocation'"

# wixl writes no dialogs. A new install shows where it goes and waits for Install; one over the same build
# offers Remove; both end by saying what happened. Errors, a cancel and files in use each have the dialog
# Windows Installer looks for. A silent install runs none of them.
for table in "$here"/dialogs/*.idt; do
    msibuild "$output" -i "$table"
done
sql "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('DefaultUIFont', 'MensurioText')"
sql "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('ErrorDialog', 'ErrorDlg')"
show() {
    sql "INSERT INTO \`InstallUISequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('$1', '$2', $3)"
}
# Between the costing, which knows the folder, and the install itself.
show WelcomeDlg "NOT Installed" 1230
show MaintenanceDlg Installed 1240
show ProgressDlg 1 1290
# The ends: installed or removed, cancelled by the user, failed.
show ExitDlg 1 -1
show UserExitDlg 1 -2
show FatalErrorDlg 1 -3
