#!/usr/bin/env bash
# Installs what building, testing and looking at Tolvane need, from Debian's packages, and
# any further packages named as arguments. Does nothing when everything is there already.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev libcanberra-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev libfuse3-dev
    xvfb xauth imagemagick x11-utils
    fonts-dejavu-core clang-format
    desktop-file-utils appstream dpkg-dev lintian
    g++-mingw-w64-x86-64-posix wine wine64 googletest
)
# The Windows build: mingw-w64's compiler in its posix flavour (the C++ runtime's threads),
# Wine to run its suites headless (wine gives the wine command, wine64 the 64-bit loader), and
# GoogleTest's sources, which are built for Windows with the suites.
# libfuse3-dev builds the suites' delayed share (tests/support/delayfs); it is the library
# alone: the fuse3 package would replace fuse, which fusefat and bindfs need, and as root the
# library mounts without fusermount3.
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

# Another install or an automatic update may hold the package manager's locks. Rather than fail
# at once, wait for them a while, and say so: first for every lock to be free (apt-get update
# does not wait for its own), then apt-get itself waits for the dpkg lock it takes.
wait_seconds=600
locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
       /var/cache/apt/archives/lock)
package_manager_busy() {
    local lock device inode major minor
    for lock in "${locks[@]}"; do
        [ -e "$lock" ] || continue
        read -r device inode < <(stat -c '%d %i' "$lock")
        # /proc/locks names a locked file by its file system's device, major and minor number in
        # hexadecimal, and its inode.
        major=$(((device >> 8) & 0xfff))
        minor=$(((device & 0xff) | ((device >> 12) & 0xfff00)))
        if grep -q " $(printf '%02x:%02x:%s' "$major" "$minor" "$inode") " /proc/locks \
            2>/dev/null; then
            return 0
        fi
    done
    return 1
}
waited=0
while package_manager_busy && [ "$waited" -lt "$wait_seconds" ]; do
    if [ "$waited" -eq 0 ]; then
        echo "The package manager is busy (another install or an automatic update):" \
            "waiting for it, at most $((wait_seconds / 60)) minutes."
    fi
    sleep 5
    waited=$((waited + 5))
done
apt_get() {
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$wait_seconds" "$@"
}

echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
