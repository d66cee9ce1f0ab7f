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

# wixl finds the files it packs only by paths relative to where it runs. UpgradeBelow is the next patch
# version, as wixl leaves out IncludeMaximum.
cd "$(dirname "$program")"
wixl --arch x64 --define Version="$version" --define UpgradeBelow="$major.$minor.1" \
    --define ProgramFile="$(basename "$program")" \
    --define IconFile="$(realpath --relative-to=. "$here/mensurio.ico")" \
    --output "$output" "$here/mensurio.wxs"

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
