#!/usr/bin/env bash
# Installs what building, testing and looking at Tolvane need, from Debian's packages, and
# any further packages named as arguments. Does nothing when everything is there already.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev libcanberra-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth imagemagick x11-utils
    fonts-dejavu-core clang-format
    desktop-file-utils appstream dpkg-dev lintian
)
# Extra tools some suites use when present: sanitizer and fuzzer runtimes, file system images
# (fusefat mounts a FAT image where the kernel has no vfat; bindfs shows a folder through FUSE,
# where renames go by link and unlink).
optional=(clang libclang-rt-14-dev dosfstools e2fsprogs fusefat bindfs)

missing=()
for p in "${packages[@]}" "${optional[@]}" "$@"; do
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
