#!/usr/bin/env bash
# Builds the Debian package with CPack from the build folder and checks it: the files it must
# hold, the dependencies dpkg-shlibdeps worked out from the program's libraries, the unpacked
# program answering --version, and lintian with no error (its warnings are printed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVANE_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
[ -x "$build/tolvane" ] || "$root/scripts/build.sh"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
    cat "$out/cpack.log"
    exit 1
fi
deb=$(ls "$out"/tolvane_*.deb)
echo "package: $(basename "$deb")"

failures=0
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expect() {
    if ! grep -qx "$1" <<<"$contents"; then
        echo "missing from the package: $1"
        failures=$((failures + 1))
    fi
}
expect /usr/bin/tolvane
for page in "$root"/res/help/*; do
    expect "/usr/share/tolvane/help/$(basename "$page")"
done
for size in 16 22 24 32 48 64 128 256; do
    expect "/usr/share/icons/hicolor/${size}x${size}/apps/tolvane.png"
done
expect /usr/share/icons/hicolor/scalable/apps/tolvane.svg
expect /usr/share/applications/tolvane.desktop
expect /usr/share/metainfo/io.github.tolvane.Tolvane.metainfo.xml
expect /usr/share/doc/tolvane/copyright
expect /usr/share/doc/tolvane/changelog.gz
expect /usr/share/man/man1/tolvane.1.gz
# Nothing of the build or the tests comes along.
if grep -E '/(tests?|bench)/|_tests$|tolvane_render_icons' <<<"$contents"; then
    echo "the package holds files of the build"
    failures=$((failures + 1))
fi

# Worked out from the linked libraries, not written by hand.
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libcanberra0 \
    qt6-qpa-plugins; do
    if ! grep -qE "(^|, )${lib//+/\\+}( |,|\$)" <<<"$depends"; then
        echo "the package does not depend on $lib"
        failures=$((failures + 1))
    fi
done

# Unpacked where it will go, the program runs and finds its version.
dpkg-deb -x "$deb" "$out/root"
version=$("$out/root/usr/bin/tolvane" --version)
[ "$version" = "tolvane $(dpkg-deb -f "$deb" Version)" ] ||
    { echo "the packaged program says '$version'"; failures=$((failures + 1)); }

echo "lintian $(basename "$deb")"
lintian --fail-on error --allow-root "$deb" || failures=$((failures + 1))

if [ "$failures" -ne 0 ]; then
    echo "package check failed ($failures problems)"
    exit 1
fi
echo "package check: $(basename "$deb") holds everything and lintian reports no error"
