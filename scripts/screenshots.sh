#!/usr/bin/env bash
# Takes screenshots of the dialog on a virtual display: the start state, the form after each
# option interlock, the confirmation box, the window menu, the About box and the help window.
# They go to screenshots/out/ (or the folder given as the first argument).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/screenshots/out}"
build="${TOLVANE_SCREENSHOTS_BUILD_DIR:-$root/build-screenshots}"

"$root/scripts/setup.sh"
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
rm -f "$out"/*.png
mkdir -p "$out"

export XDG_CONFIG_HOME="$work/config"
export CANBERRA_DRIVER=null
unset QT_QPA_PLATFORM
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    "$build/tolvane_screenshots" "$out" "$work/Trips"
echo "Screenshots in $out"
