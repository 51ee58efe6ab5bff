#!/bin/sh
# The KEYS section of the manual page names every key the dialog and its windows answer to:
# each stands at the start of a bold line (.B or .BR) of that section.
set -eu
page="$1"
keys="$(sed -n '/^\.SH KEYS/,/^\.SH /p' "$page" | sed '$d')"
status=0
for key in F1 F2 F5 Shift+F10 Tab Enter Esc; do
    pattern="$(printf '%s' "$key" | sed 's/[+]/[+]/g')"
    if ! printf '%s\n' "$keys" | grep -Eq "^\.BR? \"?$pattern([ ,\"]|\$)"; then
        echo "the manual page's KEYS lack $key"
        status=1
    fi
done
exit $status
