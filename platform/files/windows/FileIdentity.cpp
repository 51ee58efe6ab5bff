// The Windows side of platform/files/FileIdentity.h: the identity of an entry of an open folder
// taken from a handle of its own (HandleIdentity.h), a link or junction as itself. Windows has no
// overlays; the rule is the file system's (NTFS and ReFS keep a file's id, FAT does not).
//
// The interface promises errors of the generic category, and IdentitiesAhead carries them as
// their bare number: a Win32 error is given as the portable condition it stands for, and one
// that stands for none as io_error, so that a number read back always means what it meant.
#include "platform/files/FileIdentity.h"

#include "platform/files/windows/FolderHandle.h"
#include "platform/files/windows/HandleIdentity.h"

namespace tolvane {

namespace {

std::error_code Generic(std::error_code code) {
    const std::error_condition portable = code.default_error_condition();
    if (portable.category() == std::generic_category()) {
        return {portable.value(), std::generic_category()};
    }
    return std::make_error_code(std::errc::io_error);
}

std::error_code Give(Expected<FileIdentity> identity, FileIdentity* pIdentity) {
    if (!identity) {
        return Generic(identity.error().code);
    }
    *pIdentity = *identity;
    return {};
}

// The identity of the entry name of the open folder, by a rule not asked for.
Expected<FileIdentity> IdentityOfNamed(int dirFd, const std::string& name) {
    Expected<std::wstring> path = EntryPathIn(dirFd, name);
    if (!path) {
        return path.error();
    }
    return IdentityOfExtendedPath(*path, IdentityRule::BySizeAndTime, name);
}

} // namespace

// The folder's volume is asked for its rule once: every entry, opened as itself, lies on it.
IdentityReader::IdentityReader(int dirFd) : m_dirFd(dirFd) {
    void* const folder = HandleOf(dirFd);
    if (folder == UniqueHandle::kNone) {
        m_folderError = std::make_error_code(std::errc::bad_file_descriptor);
        return;
    }
    m_volumeRule = VolumeRule(folder);
}

std::error_code IdentityReader::Take(const char* pszName, FileIdentity* pIdentity) const {
    if (m_folderError) {
        return m_folderError;
    }
    Expected<std::wstring> path = EntryPathIn(m_dirFd, pszName);
    if (!path) {
        return Generic(path.error().code);
    }
    return Give(IdentityOfExtendedPath(*path, m_volumeRule, pszName), pIdentity);
}

std::error_code IdentityAt(int dirFd, const std::string& name, FileIdentity* pIdentity) {
    return IdentityReader(dirFd).Take(name.c_str(), pIdentity);
}

std::error_code IdentityOf(int fd, FileIdentity* pIdentity) {
    void* const handle = HandleOf(fd);
    if (handle == UniqueHandle::kNone) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    return Give(IdentityOfHandle(handle, "an open file"), pIdentity);
}

bool SameFile(int dirFd, const std::string& a, const std::string& b) {
    // Only the id and the volume count here, so the rule need not be asked for.
    FileIdentity ia;
    FileIdentity ib;
    return !Give(IdentityOfNamed(dirFd, a), &ia) && !Give(IdentityOfNamed(dirFd, b), &ib) &&
           SameFile(ia, ib);
}

} // namespace tolvane
