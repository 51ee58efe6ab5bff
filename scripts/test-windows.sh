#!/usr/bin/env bash
# Builds the Windows layers and their suites (scripts/build-windows.sh) and runs the suites
# under Wine, headless, in a fresh Wine prefix inside the build folder, so that no earlier run
# (a registry value, a file left on drive C:) decides what this one sees. The suites that make
# windows (CTest's label "display") need an X server: the script starts one of its own, Xvfb at
# 96 DPI, for the whole run, and where none can be started skips those suites alone, with a line
# that names them and says why. Skips, saying so, only where the cross-compiler, Wine or
# GoogleTest's sources are not installed (scripts/setup.sh installs them); any failing suite
# fails the script.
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

# No display of the user's, no sound, no questions. Wine's .NET and HTML engines are not wanted,
# and would be offered for download when the prefix is made.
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

# The X server of the run: 1280 x 1024 at 96 DPI, Windows' 100 % (Wine takes its own pixels per
# inch from the prefix, 96 there too). It comes before the prefix is made, since the prefix's
# desktop stays on the display its first program found, or on none. Xvfb says on the descriptor
# of -displayfd which display it took, once it is ready.
xvfb_pid=""
no_display=""
if ! command -v Xvfb >/dev/null; then
    no_display="Xvfb (package xvfb) is not installed"
else
    display_file="$build/xvfb-display"
    rm -f "$display_file"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$display_file" \
        >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$display_file" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
        sleep 0.1
    done
    if [ -s "$display_file" ]; then
        export DISPLAY=":$(head -n1 "$display_file")"
    else
        no_display="Xvfb did not start"
    fi
fi

# One Wine server and one X server for the whole run, ended however the script ends.
trap '"$wineserver" -k 2>/dev/null || true; [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true' EXIT
"$wine" wineboot -i >/dev/null 2>&1
# Wine hides a name that begins with "." unless told not to; Windows hides by the attribute alone.
"$wine" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
# No window manager runs on the X server: Wine draws the windows' frames itself, as Windows does,
# and does not wait seconds for a manager to take a closed window off the screen.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

if [ -z "$no_display" ]; then
    ctest --test-dir "$build" --output-on-failure -j2
else
    skipped=$(ctest --test-dir "$build" -N -L display | sed -n 's/^ *Test *#[0-9]*: //p' | xargs)
    echo "windows: skipped $skipped, no X server: $no_display"
    ctest --test-dir "$build" --output-on-failure -j2 -LE display
fi
