// Whether a folder is the root of a mounted file system, bind mounts included, as the system
// itself tells it.
#pragma once

#include "platform/text/String.h"

namespace tolvane {

// True when the folder (a path as typed, relative to the working folder or absolute; a
// symbolic link is followed) is where a file system, or a part of one bound elsewhere, is
// mounted. A bind mount shares its device with the folder above it, so the device numbers
// cannot tell it; the system is asked instead: statx's STATX_ATTR_MOUNT_ROOT, else the
// process's mount table, and only where neither answers, the device numbers. False for a path
// that names no folder.
bool IsMountPoint(const CString& strFolder);

} // namespace tolvane
