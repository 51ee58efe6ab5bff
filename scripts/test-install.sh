#!/usr/bin/env bash
# Installs the built program into a scratch prefix with `cmake --install` and checks that the
# program, its help file with every page, its icons and its desktop entry arrive where the
# program and the desktop look for them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVANE_BUILD_DIR:-$root/build}"
[ -x "$build/tolvane" ] || "$root/scripts/build.sh"

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
expect_file() {
    if [ ! -s "$prefix/$1" ]; then
        echo "missing after install: $1"
        failures=$((failures + 1))
    fi
}
expect_file bin/tolvane
[ -x "$prefix/bin/tolvane" ] || { echo "bin/tolvane is not executable"; failures=$((failures + 1)); }
for page in "$root"/res/help/*; do
    expect_file "share/tolvane/help/$(basename "$page")"
done
expect_file share/icons/hicolor/32x32/apps/tolvane.xpm
expect_file share/icons/hicolor/16x16/apps/tolvane.xpm
expect_file share/pixmaps/tolvane.xpm
expect_file share/applications/tolvane.desktop

desktop="$prefix/share/applications/tolvane.desktop"
if [ -f "$desktop" ]; then
    grep -qx 'Exec=tolvane' "$desktop" || { echo "desktop entry: Exec is not tolvane"; failures=$((failures + 1)); }
    grep -qx 'Icon=tolvane' "$desktop" || { echo "desktop entry: Icon is not tolvane"; failures=$((failures + 1)); }
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || failures=$((failures + 1))
    fi
fi
# The help index names only pages that were installed beside it.
for page in $(sed -n 's/^[0-9][0-9]*=\(.*\)$/\1/p' "$root/res/help/Glenwick.hlp"); do
    expect_file "share/tolvane/help/$page"
done

if [ "$failures" -ne 0 ]; then
    echo "install check failed ($failures problems)"
    exit 1
fi
echo "install check: everything in place"
