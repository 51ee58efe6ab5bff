#!/usr/bin/env bash
# Takes screenshots of the Windows build's form under Wine on a virtual display, at 96 and at
# 192 dots per inch (Windows' 100 % and 200 %; the pictures of 192 are named ...@2x.png): the
# start, the folder picker, the confirmation of a run with its plan beside it, the live preview
# beside the form, the window menu, the About box and the help beside the form. The
# driver (scripts/screenshots-windows/Driver.cpp) is the program's own form and application,
# built by the Windows build when named; it works the controls itself and saves the screen around
# the program's windows, and fails when a window does not lie wholly on the screen, or the plan or
# the preview lies over what it belongs to where the screen has room for both. The screen is
# a laptop's 1920 x 1080 pixels at both scales. The pictures go to screenshots/out-windows/ (or
# the folder given as the first argument).
#
# Each scale has a fresh Wine prefix of its own inside the build folder, removed afterwards, whose
# dots per inch are set before the program starts (HKCU\Control Panel\Desktop\LogPixels, which
# Wine 8 reads; it copies the value to HKCU\Software\Wine\Fonts itself), and so a first start of
# the program with the default settings.
# Skips, saying so, where the cross-compiler, Wine, Xvfb, GoogleTest's sources (which the
# Windows build compiles its suites with) or ImageMagick are not installed (scripts/setup.sh
# installs them); installs Wine's fonts (fonts-wine) where it can.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/screenshots/out-windows}"
build="${TOLVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || missing+=(wine)
command -v Xvfb >/dev/null || missing+=(xvfb)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
command -v convert >/dev/null || missing+=(imagemagick)
if [ ${#missing[@]} -gt 0 ]; then
    echo "screenshots-windows: skipped, not installed: ${missing[*]}"
    exit 0
fi

# Wine's own fonts (the package fonts-wine) stand in for Windows' own: without them the caption
# buttons show letters where Marlett's symbols belong, and the dialogs' "MS Sans Serif" is a wider
# font of the system's, which cuts their labels short.
if ! dpkg-query -W -f='${Status}' fonts-wine 2>/dev/null | grep -q 'install ok installed'; then
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
        echo "Installing fonts-wine (waiting up to 10 minutes if the package manager is busy)."
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
            --no-install-recommends fonts-wine >/dev/null 2>&1 ||
            echo "screenshots-windows: no fonts-wine: the pictures show other fonts than Windows'."
    else
        echo "screenshots-windows: no fonts-wine: the pictures show other fonts than Windows'."
    fi
fi

# As scripts/test-windows.sh builds, so that the one build folder serves both without a rebuild.
TOLVANE_WERROR="${TOLVANE_WERROR:-ON}" "$root/scripts/build-windows.sh"
cmake --build "$build" --target tolvane_screenshots -j"$(nproc)"
driver="$build/scripts/screenshots-windows/bin/tolvane.exe"

mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -f "$out"/*.png "$out"/*.bmp

# No display of the user's, no sound, no questions; Wine's .NET and HTML engines are not wanted.
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=d"
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

# One X server for the whole run, ready before any prefix is made: a prefix's desktop stays on the
# display its first program found. Xvfb says on the descriptor of -displayfd which display it
# took, once it is ready.
display_file="$build/screenshots-xvfb-display"
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp 3>"$display_file" \
    >/dev/null 2>&1 &
xvfb_pid=$!
trap '"$wineserver" -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
    sleep 0.1
done
if [ ! -s "$display_file" ]; then
    echo "screenshots-windows: skipped, Xvfb did not start"
    exit 0
fi
export DISPLAY=":$(head -n1 "$display_file")"

status=0
for dpi in 96 192; do
    suffix=""
    [ "$dpi" = 96 ] || suffix="@$((dpi / 96))x"
    export WINEPREFIX="$build/wine-screenshots-$dpi"
    [ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1
    # No window manager runs on the X server: Wine draws the frames itself, as Windows does.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    # The dots per inch, where Windows keeps them. (The machine's value under HKLM\System\
    # CurrentControlSet\Hardware Profiles\Current\Software\Fonts stays 96: Wine 8 goes by this.)
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >/dev/null 2>&1
    # Wine 8 looks for its own fonts beside its data folder rather than in it: in the prefix's
    # fonts folder, which it reads too, it finds them.
    if [ -d /usr/share/wine/fonts ]; then
        cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
    # The prefix's settings take effect for the programs started after its server has ended.
    "$wineserver" -w

    # A folder to rename in on drive C: (the driver answers No to the run).
    sample="$WINEPREFIX/drive_c/Trips"
    mkdir -p "$sample"
    for name in IMG_2.JPG IMG_10.JPG beach.png notes.txt; do
        echo "$name" >"$sample/$name"
    done
    echo "screenshots-windows: $dpi dpi"
    timeout 180 "$wine" "$driver" "$("$wine" winepath -w "$out" 2>/dev/null | tr -d '\r')" \
        'C:\Trips' "$suffix" | tr -d '\r' || status=$?
    "$wineserver" -w
    # A prefix is some 700 MB: each goes once its pictures are taken.
    rm -rf "$WINEPREFIX"
done

for bmp in "$out"/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png"
    rm -f "$bmp"
done
if [ "$status" -ne 0 ]; then
    echo "screenshots-windows: the driver failed (exit status $status)"
    exit "$status"
fi
echo "Screenshots in $out"
