#!/usr/bin/env bash
# Checks that each layer of platform/ includes only what its folder says it may use:
#   text/    standard C++ only
#   files/   POSIX and QtCore, text/ and the root's types; no widgets, no boxes, no window/ or
#            shell/ (what the user is told is the business of the layers above)
#   window/  Qt widgets, text/ and the root seams; not shell/ or files/
#   shell/   anything of platform/
set -euo pipefail
cd "$(dirname "$0")/../platform"

failed=0
# forbid LAYER PATTERN WHY
forbid() {
    local hits
    hits=$(grep -nE "^#include[[:space:]]+[<\"]($2)" "$1"/*.h "$1"/*.cpp 2>/dev/null || true)
    if [ -n "$hits" ]; then
        echo "platform/$1 may not include $3:"
        echo "$hits" | sed 's/^/    /'
        failed=1
    fi
}

forbid text 'Q|platform/(files|window|shell)/|(dirent|fcntl|unistd)\.h|sys/' "Qt, files or other layers"
forbid files 'Q(Widget|Dialog|Label|Push|Line|Message|Application|Painter)|platform/(window|shell)/|platform/MessageBox\.h' \
    "widgets, message boxes or the window and shell layers"
forbid window 'platform/(files|shell)/|(dirent|fcntl|unistd)\.h' "the files or shell layers"

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "layers: every include of platform/ stays within its layer"
