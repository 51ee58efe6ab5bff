#!/usr/bin/env bash
# Cross-builds Tolvane for Windows and its suites into build-windows/ (or
# $TOLVANE_WINDOWS_BUILD_DIR) with Debian's mingw-w64 (cmake/toolchain-mingw64.cmake): the
# program, build-windows/tolvane.exe, and the download,
# build-windows/tolvane-<version>-windows-x64.zip (the program, its help pages and a read-me).
# TOLVANE_WERROR=ON makes every compiler warning an error, as CI does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
    -DTOLVANE_WERROR="${TOLVANE_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
