#!/usr/bin/env bash
# Sets up, builds and opens the Tolvane dialog on the desktop (under Xvfb when there is none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
# The program alone: the test suites are scripts/test.sh's to build.
TOLVANE_BUILD_TARGET=tolvane "$root/scripts/build.sh"
build="${TOLVANE_BUILD_DIR:-$root/build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running on a virtual one (xvfb-run)."
    exec xvfb-run -a "$build/tolvane"
fi
exec "$build/tolvane"
