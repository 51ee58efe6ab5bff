#!/usr/bin/env bash
# Installs the built program into a scratch prefix with `cmake --install` and checks that the
# program, its help file with every page, its icons, its desktop entry, its metainfo and its
# documents arrive where the program, the desktop and software centres look for them.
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
for size in 16 22 24 32 48 64 128 256; do
    icon="share/icons/hicolor/${size}x${size}/apps/tolvane.png"
    expect_file "$icon"
    # Each size is drawn for its own pixels, not one picture for all.
    if [ -s "$prefix/$icon" ] && command -v identify >/dev/null; then
        got=$(identify -format '%wx%h' "$prefix/$icon")
        [ "$got" = "${size}x${size}" ] || { echo "$icon is $got"; failures=$((failures + 1)); }
    fi
done
expect_file share/icons/hicolor/scalable/apps/tolvane.svg
expect_file share/applications/tolvane.desktop
expect_file share/metainfo/io.github.tolvane.Tolvane.metainfo.xml
expect_file share/doc/tolvane/copyright
expect_file share/doc/tolvane/changelog.gz
expect_file share/man/man1/tolvane.1.gz

desktop="$prefix/share/applications/tolvane.desktop"
if [ -f "$desktop" ]; then
    grep -qx 'Exec=tolvane %f' "$desktop" || { echo "desktop entry: Exec is not 'tolvane %f'"; failures=$((failures + 1)); }
    grep -qx 'Icon=tolvane' "$desktop" || { echo "desktop entry: Icon is not tolvane"; failures=$((failures + 1)); }
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || failures=$((failures + 1))
    fi
fi
metainfo="$prefix/share/metainfo/io.github.tolvane.Tolvane.metainfo.xml"
if [ -f "$metainfo" ] && command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --no-color "$metainfo" >/dev/null ||
        { echo "the installed metainfo does not validate"; failures=$((failures + 1)); }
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
