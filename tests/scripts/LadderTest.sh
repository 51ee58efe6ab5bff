#!/usr/bin/env bash
# The ladder the linker holds, on a copy of the tree: the untouched copy's link checks link, and
# a call up the ladder, planted in one layer's source where nothing calls it and with no include
# the layer check could see, fails its layer's link check with the missing name.
#
#   tests/scripts/LadderTest.sh [ROOT [COMPILER]]
#
# The copy is configured once, without optimisation, and only the link checks the cases need are
# built; each case then compiles its one file again, so the whole test stays short.
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/../..}" && pwd)"
compiler="${2:-c++}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
build="$scratch/build"

# file | declaration and call planted at its end | its layer's check | the name the link misses
cases=(
    'platform/files/Clock.cpp|namespace tolvane { void UseWindowBoxes(); } void PlantedUpwardCall() { tolvane::UseWindowBoxes(); }|tolvane_files_link_check|tolvane::UseWindowBoxes()'
    'platform/Sound.cpp|namespace tolvane { void UseHelpViewer(); } void PlantedUpwardCall() { tolvane::UseHelpViewer(); }|tolvane_platform_link_check|tolvane::UseHelpViewer()'
    'platform/MessageBox.cpp|namespace tolvane { int ShowMessageBoxWindow(const CString&, UINT); } int PlantedUpwardCall() { return tolvane::ShowMessageBoxWindow(CString(), 0); }|tolvane_platform_link_check|tolvane::ShowMessageBoxWindow('
    'platform/text/NaturalOrder.cpp|class QString; QString (CString::*PlantedUpwardCall)() const = &CString::ToQString;|tolvane_text_link_check|CString::ToQString() const'
)
checks=(tolvane_text_link_check tolvane_platform_link_check tolvane_files_link_check)

mkdir -p "$tree"
(cd "$root" && cp -r CMakeLists.txt cmake platform engine settings ui browse res main.cpp "$tree/")
cmake -S "$tree" -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O0 -DTOLVANE_BUILD_TESTS=OFF \
    -DTOLVANE_BUILD_BENCH=OFF >"$scratch/out" 2>&1 || {
    sed 's/^/    /' "$scratch/out"
    echo "FAILED: the copy does not configure"
    exit 1
}

build_checks() {
    cmake --build "$build" -j8 --target "$@" >"$scratch/out" 2>&1
}

failures=0
fail() {
    echo "FAILED: $1"
    sed 's/^/    /' "$scratch/out" | tail -40
    failures=$((failures + 1))
}

if ! build_checks "${checks[@]}"; then
    fail "the untouched copy's link checks do not link"
fi

for entry in "${cases[@]}"; do
    IFS='|' read -r file planted check missing <<<"$entry"
    cp "$tree/$file" "$scratch/original"
    printf '\n%s\n' "$planted" >>"$tree/$file"
    if build_checks "$check"; then
        fail "a call up the ladder from $file links in $check"
    elif ! grep -qF -- "$missing" "$scratch/out"; then
        fail "a call up the ladder from $file fails $check, but not for want of $missing"
    fi
    cp "$scratch/original" "$tree/$file"
done

# Taken out again, the tree links as before.
if ! build_checks "${checks[@]}"; then
    fail "the copy does not link again once the planted calls are gone"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures of $((${#cases[@]} + 2)) cases failed"
    exit 1
fi
echo "link ladder: $((${#cases[@]} + 2)) cases as the ladder says"
