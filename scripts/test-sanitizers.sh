#!/usr/bin/env bash
# Builds every test suite with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/
# (or $TOLVANE_ASAN_BUILD_DIR) and runs them. Any report fails the run. The reliability suites
# run in their quick form here: the sanitizers slow file system work down, and the plain build
# runs them in full.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVANE_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="$(nproc)"

cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOLVANE_SANITIZE=ON -DTOLVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export CANBERRA_DRIVER="${CANBERRA_DRIVER:-null}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0}"
export TOLVANE_SEEDS="${TOLVANE_SEEDS:-25}"
export TOLVANE_KILLS="${TOLVANE_KILLS:-2}"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
