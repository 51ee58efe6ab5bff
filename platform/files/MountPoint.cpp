#include "platform/files/MountPoint.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace tolvane {

namespace {

// statx knows, on a kernel that reports the attribute at all (Linux 5.8 and later).
std::optional<bool> AskStatx(const char* pszPath) {
#ifdef STATX_ATTR_MOUNT_ROOT
    struct statx st;
    if (statx(AT_FDCWD, pszPath, 0, STATX_TYPE, &st) != 0) {
        return std::nullopt;
    }
    if (!(st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) {
        return std::nullopt;
    }
    return (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#else
    (void)pszPath;
    return std::nullopt;
#endif
}

// The fifth field of a line of the mount table, the mount point, as a path: the table writes
// blank, tab, line feed and backslash as \ooo.
std::string MountPointField(const std::string& strLine) {
    size_t begin = 0;
    for (int field = 0; field < 4 && begin != std::string::npos; ++field) {
        begin = strLine.find(' ', begin);
        if (begin != std::string::npos) {
            ++begin;
        }
    }
    if (begin == std::string::npos) {
        return std::string();
    }
    const size_t end = std::min(strLine.find_first_of(" \n", begin), strLine.size());
    std::string out;
    for (size_t i = begin; i < end; ++i) {
        const char* p = strLine.c_str() + i;
        if (p[0] == '\\' && i + 3 < end && p[1] >= '0' && p[1] <= '7' && p[2] >= '0' &&
            p[2] <= '7' && p[3] >= '0' && p[3] <= '7') {
            out += static_cast<char>((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
            i += 3;
        } else {
            out += p[0];
        }
    }
    return out;
}

// The mount table of this process: is the folder's real path one of its mount points? Each
// line is "id parent major:minor root mount-point options ...".
std::optional<bool> AskMountTable(const char* pszPath) {
    char szReal[PATH_MAX];
    if (!realpath(pszPath, szReal)) {
        return std::nullopt;
    }
    FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (!table) {
        return std::nullopt;
    }
    bool bFound = false;
    char* pszLine = nullptr;
    size_t nSize = 0;
    while (!bFound && getline(&pszLine, &nSize, table) >= 0) {
        bFound = MountPointField(pszLine) == szReal;
    }
    std::free(pszLine);
    std::fclose(table);
    return bFound;
}

// The last resort: a file system's root lies on another device than the folder above it, or
// is its own parent.
bool DeviceDiffersFromParent(const char* pszPath) {
    struct stat self;
    struct stat parent;
    std::string strParent = std::string(pszPath) + "/..";
    if (stat(pszPath, &self) != 0 || stat(strParent.c_str(), &parent) != 0) {
        return false;
    }
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

} // namespace

bool IsMountPoint(const CString& strFolder) {
    const char* pszPath = strFolder.IsEmpty() ? "." : strFolder.GetString();
    struct stat st;
    if (stat(pszPath, &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    if (std::optional<bool> answer = AskStatx(pszPath)) {
        return *answer;
    }
    if (std::optional<bool> answer = AskMountTable(pszPath)) {
        return *answer;
    }
    return DeviceDiffersFromParent(pszPath);
}

} // namespace tolvane
