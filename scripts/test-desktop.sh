#!/usr/bin/env bash
# Checks the desktop metadata with the desktop's own tools: the desktop entry with
# desktop-file-validate, the AppStream metainfo with appstreamcli (offline). Both must pass
# without an error; warnings fail too, so that none creeps in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

failures=0
desktop="$root/res/tolvane.desktop"
metainfo="$root/res/io.github.tolvane.Tolvane.metainfo.xml"

echo "desktop-file-validate $(basename "$desktop")"
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
    echo "$out"
    failures=$((failures + 1))
fi
# The entry opens a folder, so that file managers offer Tolvane for folders.
grep -qx 'Exec=tolvane %f' "$desktop" || { echo "desktop entry: Exec is not 'tolvane %f'"; failures=$((failures + 1)); }
grep -qx 'MimeType=inode/directory;' "$desktop" || { echo "desktop entry: no MimeType inode/directory"; failures=$((failures + 1)); }

echo "appstreamcli validate --no-net $(basename "$metainfo")"
if ! appstreamcli validate --no-net --no-color "$metainfo"; then
    failures=$((failures + 1))
fi
# The fields a software centre needs, each present.
for field in id name summary description screenshots releases content_rating launchable; do
    grep -q "<$field[ >/]" "$metainfo" || { echo "metainfo: no <$field>"; failures=$((failures + 1)); }
done
grep -q '<launchable type="desktop-id">tolvane.desktop</launchable>' "$metainfo" ||
    { echo "metainfo: the launchable is not tolvane.desktop"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
    echo "desktop metadata check failed ($failures problems)"
    exit 1
fi
echo "desktop metadata: the entry and the metainfo pass their validators"
