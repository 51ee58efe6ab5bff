#include "platform/files/ShellRename.h"

#include "platform/MessageBox.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/FolderListing.h"
#include "platform/files/FolderReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace tolvane {

namespace {

ShellRenameMethod g_method = ShellRenameMethod::Auto;

// Not an errno: the name that looked taken by our own file under another case turned out to be
// a second link of its own, so the numbered names are next.
constexpr int kDistinctEntry = -1;

int KernelNoReplace(int fd, const char* pszFrom, const char* pszTo) {
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, fd, pszFrom, fd, pszTo, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    return errno;
#else
    (void)fd;
    (void)pszFrom;
    (void)pszTo;
    return ENOSYS;
#endif
}

int LinkThenUnlink(int fd, const char* pszFrom, const char* pszTo) {
    // Flags 0: a link is linked itself, not what it points to.
    if (::linkat(fd, pszFrom, fd, pszTo, 0) != 0) {
        return errno;
    }
    if (::unlinkat(fd, pszFrom, 0) != 0) {
        int err = errno;
        ::unlinkat(fd, pszTo, 0); // the old name still holds the file
        return err;
    }
    return 0;
}

int CheckThenRename(int fd, const char* pszFrom, const char* pszTo) {
    // Only file systems that offer neither a no-replace rename nor hard links get here. A name
    // that another program creates between the look and the rename would be replaced; there
    // is no way to close that gap on such a file system.
    struct stat st;
    if (::fstatat(fd, pszTo, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    if (errno != ENOENT) {
        return errno;
    }
    if (::renameat(fd, pszFrom, fd, pszTo) != 0) {
        return errno;
    }
    return 0;
}

// The answers by which a file system says it does not offer a way, rather than that the
// rename itself cannot be done.
bool KernelRefusedFlag(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP;
}

bool LinksRefused(int err) {
    // EPERM also comes from protected hard links (a file of another user) and from folders
    // and immutable files; the plain rename reports those in its own words.
    return err == EPERM || err == EOPNOTSUPP || err == ENOTSUP || err == EMLINK || err == ENOSYS ||
           err == EINVAL || err == EXDEV;
}

int RenameNoReplace(int fd, const std::string& from, const std::string& to) {
    switch (g_method) {
    case ShellRenameMethod::Auto: {
        int err = KernelNoReplace(fd, from.c_str(), to.c_str());
        if (!KernelRefusedFlag(err)) {
            return err;
        }
        [[fallthrough]];
    }
    case ShellRenameMethod::LinkThenUnlink: {
        int err = LinkThenUnlink(fd, from.c_str(), to.c_str());
        if (!LinksRefused(err)) {
            return err;
        }
        [[fallthrough]];
    }
    case ShellRenameMethod::CheckThenRename:
        break;
    }
    return CheckThenRename(fd, from.c_str(), to.c_str());
}

bool SameEntry(int fd, const std::string& a, const std::string& b) {
    struct stat sa;
    struct stat sb;
    return ::fstatat(fd, a.c_str(), &sa, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(fd, b.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Whether an entry of the folder is spelt exactly like name, byte for byte: the one question
// only a full read of the folder answers on a file system that ignores case.
bool SpeltExactlyLikeIt(int fd, const std::string& name) {
    FolderReader reader(fd);
    while (const char* pszName = reader.Next()) {
        if (name == pszName) {
            return true;
        }
    }
    return reader.Failed(); // unsure: as good as taken
}

// A spelling of from that differs from both from and to in the case of ASCII letters only;
// empty when there is none (a name with one letter, whose two spellings are from and to).
std::string ThirdSpelling(const std::string& from, const std::string& to) {
    constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    auto swapped = [](char c) {
        bool bLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return bLetter ? static_cast<char>(c ^ 0x20) : c; // ASCII letters differ in bit 5
    };
    std::string all = from;
    std::transform(all.begin(), all.end(), all.begin(), swapped);
    std::string first = from;
    std::string last = from;
    size_t nFirst = from.find_first_of(kLetters);
    if (nFirst != std::string::npos) {
        first[nFirst] = swapped(first[nFirst]);
        size_t nLast = from.find_last_of(kLetters);
        last[nLast] = swapped(last[nLast]);
    }
    for (const std::string* pCandidate : {&all, &first, &last}) {
        if (*pCandidate != from && *pCandidate != to) {
            return *pCandidate;
        }
    }
    return {};
}

// Whether a wanted name is taken only because the file system ignores case: it differs from
// the current name in case alone, and no entry of the folder is spelt exactly like it. Some
// case-insensitive file systems (FAT or exFAT through FUSE, network shares) give each spelling
// an inode number of its own, so that comparing inodes cannot tell. Rather than read the
// whole folder for every such file, which would make a run over a large folder quadratic, the
// file is looked up under a third spelling: only a folder that ignores case finds it there
// (every case-insensitive file system folds ASCII letters). A wrong guess costs nothing: the
// case change looks again once the file is out of the way.
bool TakenOnlyThroughCase(int fd, const std::string& from, const std::string& to) {
    if (CString(from).CompareNoCase(CString(to)) != 0) {
        return false;
    }
    std::string third = ThirdSpelling(from, to);
    if (third.empty()) {
        return !SpeltExactlyLikeIt(fd, to);
    }
    struct stat st;
    return ::fstatat(fd, third.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string Reason(int err) {
    // The box speaks English whatever the locale, as the rest of the program does.
    const char* psz = ::strerrordesc_np(err);
    return psz ? std::string(psz) : "Error " + std::to_string(err);
}

std::string FolderForMessage(const CString& strFolder) {
    std::string folder = strFolder.str();
    if (folder.empty()) {
        return ".";
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// A zero byte would end the box's text early.
std::string Shown(const std::string& name) {
    std::string shown = name;
    std::replace(shown.begin(), shown.end(), '\0', '?');
    return shown;
}

int Fail(ShellRename* pOp, int err, const std::string& reason) {
    std::string text = "Cannot rename \"" + Shown(pOp->strFrom.str()) + "\" to \"" +
                       Shown(pOp->strTo.str()) + "\" in " + FolderForMessage(pOp->strFolder) +
                       ":\n" + reason;
    if (AfxMessageBox(text.c_str(), MB_OKCANCEL) == IDCANCEL) {
        pOp->bAnyOperationsAborted = true;
    }
    return err;
}

int Fail(ShellRename* pOp, int err) {
    return Fail(pOp, err, Reason(err) + ".");
}

int Done(ShellRename* pOp, const std::string& name) {
    if (pOp->pCollisions && name != pOp->strFrom.str()) {
        pOp->pCollisions->Vacated(pOp->strFrom.str());
    }
    pOp->strResultName.str() = name; // into the text's own buffer, which a run reuses
    pOp->bRenamed = true;
    return 0;
}

// A case-insensitive file system finds our own file under the wanted name, so a direct rename
// is refused as taken. Going through a temporary name in the same folder does the case change
// with no-replace steps only. Returns 0, an errno, or kDistinctEntry; *pStranded is set when
// the file could not be given back its name and keeps the temporary one.
int ChangeCaseOnly(int fd, const std::string& from, const std::string& to, std::string* pStranded) {
    static unsigned s_counter = 0;
    std::string temp;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        temp = ".tolvane-" + std::to_string(::getpid()) + "-" + std::to_string(++s_counter);
        err = RenameNoReplace(fd, from, temp);
    }
    if (err != 0) {
        return err;
    }
    // With our file out of the way, a name that is still there is an entry of its own (a
    // second hard link of the same file), not our file seen through the file system's case
    // folding.
    struct stat st;
    bool bStillThere = ::fstatat(fd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    err = bStillThere ? kDistinctEntry : RenameNoReplace(fd, temp, to);
    if (err != 0 && RenameNoReplace(fd, temp, from) != 0) {
        *pStranded = temp;
    }
    return err;
}

// Opens strFolder for a caller that has no descriptor of its own, and closes it again.
class FolderHandle {
public:
    explicit FolderHandle(const ShellRename* pOp) {
        if (pOp->dirFd >= 0) {
            m_fd = pOp->dirFd;
            return;
        }
        const char* pszPath = pOp->strFolder.IsEmpty() ? "." : pOp->strFolder.GetString();
        m_fd = ::open(pszPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_bOwned = m_fd >= 0;
        m_err = m_fd >= 0 ? 0 : errno;
    }
    ~FolderHandle() {
        if (m_bOwned) {
            ::close(m_fd);
        }
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    int fd() const { return m_fd; }
    int error() const { return m_err; }

private:
    int m_fd = -1;
    bool m_bOwned = false;
    int m_err = 0;
};

// The wanted name is the current one: a success that changes nothing, if the entry is there.
int KeepName(ShellRename* pOp, int fd, const std::string& name) {
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return Fail(pOp, errno);
    }
    return Done(pOp, name);
}

// The wanted name is taken; when it is taken only by the entry itself under another case,
// changes the case and gives the result. Nothing when another entry holds the name.
std::optional<int> TryCaseOnlyChange(ShellRename* pOp, int fd, const std::string& from,
                                     const std::string& to) {
    // Only names that differ in case alone can be the file itself under another spelling (or
    // a second link of it, which then gets a numbered name like any other taken name).
    if (CString(from).CompareNoCase(CString(to)) != 0 ||
        (!SameEntry(fd, from, to) && !TakenOnlyThroughCase(fd, from, to))) {
        return std::nullopt;
    }
    std::string stranded;
    int err = ChangeCaseOnly(fd, from, to, &stranded);
    if (err == 0) {
        return Done(pOp, to);
    }
    if (!stranded.empty()) {
        if (pOp->pCollisions) {
            pOp->pCollisions->Vacated(from);
        }
        pOp->strResultName = CString(stranded);
        return Fail(pOp, err,
                    Reason(err) +
                        ". The file could not be given its name back and is now named \"" +
                        stranded + "\".");
    }
    if (err != kDistinctEntry) {
        return Fail(pOp, err);
    }
    return std::nullopt;
}

// The wanted name is another entry's: the first free numbered name, "name (2).ext" on, found
// with what the run has learnt of the folder's numbered names.
int RenameToNumberedName(ShellRename* pOp, int fd, const std::string& from, const std::string& to) {
    auto askNameMax = [fd] { return FolderNameMax(fd); };
    const size_t nameMax = pOp->pCollisions ? pOp->pCollisions->NameMax(askNameMax) : askNameMax();
    CollisionResult found =
        FindCollisionName(from, to, nameMax, pOp->pCollisions, [&](const std::string& candidate) {
            return RenameNoReplace(fd, from, candidate);
        });
    switch (found.err) {
    case 0:
        return Done(pOp, found.name);
    case ENAMETOOLONG:
        if (found.name.empty()) {
            return Fail(pOp, ENAMETOOLONG,
                        "The name is taken, and the extension leaves no room for a numbered name.");
        }
        break;
    case EEXIST:
        return Fail(pOp, EEXIST,
                    "The name is taken, and so is every numbered name up to \"" + found.name +
                        "\".");
    }
    return Fail(pOp, found.err,
                "The name is taken, and \"" + found.name +
                    "\" cannot be used: " + Reason(found.err) + ".");
}

} // namespace

void SetShellRenameMethod(ShellRenameMethod method) {
    g_method = method;
}

int ShellRenameFile(ShellRename* pOp) {
    pOp->strResultName = pOp->strFrom;
    pOp->bRenamed = false;
    pOp->bAnyOperationsAborted = false;

    const std::string& from = pOp->strFrom.str();
    // Most wanted names have no dot to lose, and then need no copy.
    const std::string& wanted = pOp->strTo.str();
    std::string stored;
    const std::string& to =
        !wanted.empty() && wanted.back() == '.' ? (stored = StoredName(wanted)) : wanted;
    if (!IsPlainName(from) || !IsPlainName(to)) {
        return Fail(pOp, EINVAL,
                    "A file name cannot be empty, \".\" or \"..\", nor hold \"/\" or a zero byte.");
    }
    FolderHandle folder(pOp);
    if (folder.fd() < 0) {
        return Fail(pOp, folder.error());
    }
    const int fd = folder.fd();

    if (from == to) {
        return KeepName(pOp, fd, from);
    }
    int err = RenameNoReplace(fd, from, to);
    if (err == 0) {
        return Done(pOp, to);
    }
    if (err != EEXIST) {
        return Fail(pOp, err);
    }

    if (std::optional<int> result = TryCaseOnlyChange(pOp, fd, from, to)) {
        return *result;
    }
    return RenameToNumberedName(pOp, fd, from, to);
}

} // namespace tolvane
