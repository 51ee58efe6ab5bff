#!/usr/bin/env bash
# Takes screenshots of the dialog on a virtual display: the start state, the form after each
# option interlock, the confirmation box and its plan beside it, the window menu, the About box,
# the preview beside the dialog and the help window beside them,
# at the scales 1, 1.5 and 2 (QT_SCALE_FACTOR; the pictures of the others are named ...@1.5x.png
# and ...@2x.png), where the icons and the browse button's picture must be as sharp as the text.
# The screen is a laptop's 1920 x 1080 pixels at every scale, so that at 2 the dialog and the
# help window have little room: each window must lie wholly on the screen with its frame, or,
# where no window manager draws one, with room for a typical title bar, and the plan, the
# preview and the help must not lie over their question, the dialog and the preview where the
# screen has room for both; the driver fails when one does not. The pictures go to screenshots/out/ (or the folder given as the first argument).
# A window manager (openbox, a small Debian package) draws the frames when it is there; without
# one the pictures show the windows without their frames.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/screenshots/out}"
build="${TOLVANE_SCREENSHOTS_BUILD_DIR:-$root/build-screenshots}"

if [ "${TOLVANE_SCREENSHOTS_ON_DISPLAY:-}" = 1 ]; then
    # Inside the virtual display.
    wm=""
    if command -v openbox >/dev/null; then
        openbox >/dev/null 2>&1 &
        wm=$!
        sleep 1
    fi
    status=0
    if [ "$TOLVANE_SCREENSHOTS_SCALE" != 1 ]; then
        export QT_SCALE_FACTOR="$TOLVANE_SCREENSHOTS_SCALE"
        export TOLVANE_SCREENSHOTS_SUFFIX="@${TOLVANE_SCREENSHOTS_SCALE}x"
    fi
    "$build/bin/tolvane" "$out" "$TOLVANE_SCREENSHOTS_SAMPLE" || status=$?
    if [ -n "$wm" ]; then
        kill "$wm" 2>/dev/null || true
    fi
    exit $status
fi

"$root/scripts/setup.sh"
if ! command -v openbox >/dev/null && [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    # Another install or an automatic update may hold the package manager: wait for it a while.
    echo "Installing openbox (waiting up to 10 minutes if the package manager is busy)."
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends openbox >/dev/null 2>&1 ||
        echo "No window manager: the pictures show the windows without frames."
fi
cmake -S "$root/scripts/screenshots" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tolvane_screenshots

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A folder to rename in (the driver answers No), and a settings home of its own, so that the
# pictures show a first start with the default extensions.
mkdir -p "$work/Trips" "$work/config"
for name in IMG_2.JPG IMG_10.JPG beach.png notes.txt; do
    echo "$name" >"$work/Trips/$name"
done
mkdir -p "$out"
rm -f "$out"/*.png

export CANBERRA_DRIVER=null
export TOLVANE_SCREENSHOTS_ON_DISPLAY=1
export TOLVANE_SCREENSHOTS_SAMPLE="$work/Trips"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
for scale in 1 1.5 2; do
    # Each run a first start of its own.
    rm -rf "$work/config" && mkdir -p "$work/config"
    export XDG_CONFIG_HOME="$work/config"
    export TOLVANE_SCREENSHOTS_SCALE=$scale
    timeout 180 xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" "$0" "$out"
done
echo "Screenshots in $out"
