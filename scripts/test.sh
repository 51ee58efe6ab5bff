#!/usr/bin/env bash
# Sets up, builds and runs every test suite offscreen.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${TOLVANE_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export CANBERRA_DRIVER="${CANBERRA_DRIVER:-null}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
for extra in "$root"/scripts/test-*.sh; do
    [ -e "$extra" ] || continue
    echo "== $(basename "$extra")"
    bash "$extra"
done
