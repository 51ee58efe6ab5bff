#!/usr/bin/env bash
# Installs the command-line renamers that the benchmark compares the dialog with: Debian's
# "rename" (the Perl file-rename) and "mmv". Only the benchmark uses them, so the main setup
# leaves them out. Does nothing when both are there already.
set -euo pipefail

packages=(rename mmv linux-perf valgrind)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
