#!/usr/bin/env bash
# Checks that every C++ source is formatted with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! "$format" --dry-run --Werror "${sources[@]}"; then
    echo "format: run clang-format -i on the files above"
    exit 1
fi
echo "format: ${#sources[@]} sources formatted"
