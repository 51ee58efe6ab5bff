#!/usr/bin/env bash
# Checks the Windows download as a user unpacks it: one folder holding the program, its help
# pages and the read-me, nothing else; the program a 64-bit GUI program (no console window) that
# imports nothing but DLLs of Windows itself; the read-me with Windows' line ends and the
# version. Usage: check-download.sh ZIP HELP_FOLDER OBJDUMP VERSION
set -euo pipefail
zip="$(realpath "$1")"
help="$(realpath "$2")"
objdump="$3"
version="$4"
top="tolvane-$version-windows-x64"

failures=0
fail() {
    echo "download: $*"
    failures=$((failures + 1))
}

# The DLLs every 64-bit Windows 10 carries in its system folder; a DLL of the compiler's
# (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) would be missing on a user's machine.
system_dlls=(advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll
    ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll)

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
(cd "$out" && cmake -E tar xf "$zip") || { echo "download: $zip cannot be unpacked"; exit 1; }

# What the zip holds, exactly.
expected="$top/ReadMe.txt
$top/tolvane.exe"
for page in "$help"/*; do
    expected+=$'\n'"$top/help/$(basename "$page")"
done
found="$(cd "$out" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
expected="$(echo "$expected" | LC_ALL=C sort)"
[ "$found" = "$expected" ] || fail "holds"$'\n'"$found"$'\n'"instead of"$'\n'"$expected"
for page in "$help"/*; do
    cmp -s "$page" "$out/$top/help/$(basename "$page")" ||
        fail "help/$(basename "$page") differs from the source's"
done

exe="$out/$top/tolvane.exe"
headers="$("$objdump" -p "$exe")"
grep -q "^Magic.*020b" <<<"$headers" || fail "tolvane.exe is not a 64-bit (PE32+) program"
grep -Eq "^Subsystem[[:space:]]+0*2[[:space:]]" <<<"$headers" ||
    fail "tolvane.exe is not a GUI program: $(grep '^Subsystem' <<<"$headers")"
grep -q "\.debug_" <<<"$("$objdump" -h "$exe")" && fail "tolvane.exe keeps its debugging symbols"
dlls="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z')"
[ -n "$dlls" ] || fail "tolvane.exe imports no DLL at all: the import table was not read"
for dll in $dlls; do
    [[ " ${system_dlls[*]} " == *" $dll "* ]] || fail "tolvane.exe needs $dll, which Windows does not carry"
done

readme="$out/$top/ReadMe.txt"
grep -q "Tolvane $version for Windows" "$readme" || fail "ReadMe.txt does not name version $version"
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme" || true)
[ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] ||
    fail "ReadMe.txt: $crlf of $lines lines end with CR LF"

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "download: $(basename "$zip"): tolvane.exe ($(wc -c <"$exe") bytes, imports $(echo $dlls)), help, ReadMe.txt"
