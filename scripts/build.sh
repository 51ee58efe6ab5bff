#!/usr/bin/env bash
# Configures and builds Tolvane in build/ (or $TOLVANE_BUILD_DIR). TOLVANE_WERROR=ON makes every
# compiler warning an error, as CI does; TOLVANE_BUILD_TARGET builds that target alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVANE_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOLVANE_WERROR="${TOLVANE_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" ${TOLVANE_BUILD_TARGET:+--target "$TOLVANE_BUILD_TARGET"}
