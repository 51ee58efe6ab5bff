#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (or $TOLVANE_FUZZ_BUILD_DIR) and runs each of them on
# the corpus in tests/fuzz/corpus for $TOLVANE_FUZZ_SECONDS seconds (60 by default; the targets
# run side by side). A crash, a leak or a broken invariant fails the run, and the input that did
# it is kept in <build>/fuzz-artifacts/. For a longer hunt by hand:
#   TOLVANE_FUZZ_SECONDS=3600 scripts/test-fuzz.sh
# New inputs go to a scratch folder; copy the few that matter into the corpus, which stays small.
# The same build makes the program, its suites and the layers' link checks too, with clang's
# warnings (errors with TOLVANE_WERROR=ON, as in CI), so that clang sees all of the code; the
# suites are run by the other builds, not here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${TOLVANE_FUZZ_SECONDS:-60}"
targets=(string naming folderfield journal)

if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ is not installed (package clang): the fuzz targets are not run."
    exit 0
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_FUZZ=ON -DTOLVANE_SANITIZE=ON \
    -DTOLVANE_BUILD_BENCH=OFF -DTOLVANE_WERROR="${TOLVANE_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)"

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export CANBERRA_DRIVER="${CANBERRA_DRIVER:-null}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
artifacts="$build/fuzz-artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$artifacts"

pids=()
for target in "${targets[@]}"; do
    mkdir -p "$scratch/$target"
    "$build/tests/fuzz/tolvane_fuzz_$target" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$scratch/$target" "$root/tests/fuzz/corpus/$target" >"$scratch/$target.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${targets[$i]}: $(grep -E '^Done [0-9]+ runs' "$scratch/${targets[$i]}.log" || true)"
    else
        failed=1
        echo "fuzz ${targets[$i]}: FAILED"
        grep -v '^"' "$scratch/${targets[$i]}.log" | tail -60
    fi
done
exit "$failed"
