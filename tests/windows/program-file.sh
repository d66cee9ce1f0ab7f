#!/usr/bin/env bash
# The Windows program file as Windows and Explorer read it: a 64-bit GUI program that imports only DLLs
# Windows itself ships, without symbols, with its icon at 16 to 256 px, version 1.5 and its manifest.
# Usage: program-file.sh path/to/mensurio.exe
set -euo pipefail

program=$1
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

objdump=x86_64-w64-mingw32-objdump
headers=$("$objdump" -p "$program")
grep -q '^Magic.*020b' <<<"$headers" || fail "not a 64-bit program"
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a GUI program: $(grep '^Subsystem' <<<"$headers")"

# Wine's system folder holds its own build of every DLL Windows ships, and nothing of the compiler's.
system=$("$here/../../scripts/windows/wine.sh" winepath -u 'C:\windows\system32' | tr -d '\r')
imports=$(sed -n 's/^\tDLL Name: //p' <<<"$headers")
[[ -n "$imports" ]] || fail "imports no DLL at all"
for dll in $imports; do
    # An API set is a name Windows' loader itself resolves to one of its DLLs.
    [[ ${dll,,} == api-ms-win-* ]] && continue
    found=$(find "$system" -maxdepth 1 -iname "$dll" | head -n 1)
    [[ -n "$found" ]] || fail "imports $dll, which Windows does not ship"
done

"$objdump" -h "$program" | grep -q '\.debug' && fail "carries debugging information"
"$objdump" -t "$program" | grep -q '^\[' && fail "carries a symbol table"

# Resources by type: 14 a group of icons, 16 the version information, 24 the manifest.
wrestool --extract --type=14 --output="$work/icon.ico" "$program" 2>/dev/null || fail "has no icon"
sizes=$(icotool --list "$work/icon.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | xargs)
[[ "$sizes" == "16 20 24 32 40 48 64 96 128 256" ]] || fail "icon sizes are [$sizes]"

version=$(wrestool --extract --raw --type=16 "$program" | iconv -c -f UTF-16LE -t UTF-8 | tr -c '[:print:]' ' ')
for field in "ProductName Mensurio" "FileDescription Mensurio" "FileVersion 1.5" "ProductVersion 1.5" \
    "OriginalFilename mensurio.exe"; do
    read -r name value <<<"$field"
    grep -qE "$name +$value( |$)" <<<"$version" || fail "version information lacks $name $value"
done

manifest=$(wrestool --extract --raw --type=24 "$program")
for setting in '<dpiAwareness[^>]*>PerMonitorV2<' '<longPathAware[^>]*>true<' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
    grep -q "$setting" <<<"$manifest" || fail "manifest lacks $setting"
done

if ((failures)); then
    echo "0 passed, 1 failed"
    exit 1
fi
echo "1 passed, 0 failed"
