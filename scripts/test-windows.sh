#!/usr/bin/env bash
# Builds the Windows layers and their suites (scripts/build-windows.sh) and runs the suites
# under Wine, headless, in a fresh Wine prefix inside the build folder, so that no earlier run
# (a registry value, a file left on drive C:) decides what this one sees. Skips, saying so,
# only where the cross-compiler, Wine or GoogleTest's sources are not installed
# (scripts/setup.sh installs them); any failing suite fails the script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || missing+=(wine)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
if [ ${#missing[@]} -gt 0 ]; then
    echo "windows: skipped, not installed: ${missing[*]} (scripts/setup.sh installs them)"
    exit 0
fi

TOLVANE_WERROR="${TOLVANE_WERROR:-ON}" "$root/scripts/build-windows.sh"

# No display, no sound, no questions: the suites are console programs. Wine's .NET and HTML
# engines are not wanted, and would be offered for download when the prefix is made.
export WINEPREFIX="$build/wine-prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=d"
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
# A server left running on the old prefix (a run by hand) would go on serving it from memory.
[ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# One server for the whole run, ended however the script ends.
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot -i >/dev/null 2>&1
# Wine hides a name that begins with "." unless told not to; Windows hides by the attribute alone.
"$wine" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1

ctest --test-dir "$build" --output-on-failure -j2
