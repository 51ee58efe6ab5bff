#include "platform/files/ShellRename.h"

#include "platform/MessageBox.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/ErrorText.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/FolderListing.h"
#include "platform/files/FolderReader.h"
#include "platform/files/TemporaryName.h"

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

// What a road did with a file. A road that fails either leaves the folder as it found it, or
// says in left what it could not undo; only then is the file anywhere but under its old name.
struct RoadResult {
    int err = 0;
    bool bNotOffered = false; // the file system does not offer this road; nothing was touched
    std::string note;         // a sentence for the box: what was left behind where, or why
};

tolvane::RenameStepHook g_stepHook;

// Runs one step of a road (call returns 0 or -1 with errno), unless the test seam fails it
// first; 0 or the step's errno.
template <typename Call>
int RunStep(tolvane::RenameStep step, int fd, const std::string& name, Call call) {
    if (g_stepHook) {
        if (int err = g_stepHook(step, fd, name)) {
            return err;
        }
    }
    return call() == 0 ? 0 : errno;
}

std::string Quote(const std::string& name);

// The answers by which a file system says it does not offer hard links, rather than that this
// link cannot be made.
bool LinksRefused(int err) {
    // EPERM also comes from protected hard links (a file of another user) and from folders
    // and immutable files; the plain rename reports those in its own words.
    return err == EPERM || err == EOPNOTSUPP || err == ENOTSUP || err == EMLINK || err == ENOSYS ||
           err == EINVAL || err == EXDEV;
}

RoadResult LinkThenUnlink(int fd, const std::string& from, const std::string& to) {
    using tolvane::RenameStep;
    // Flags 0: a link is linked itself, not what it points to.
    int err = RunStep(RenameStep::Link, fd, to,
                      [&] { return ::linkat(fd, from.c_str(), fd, to.c_str(), 0); });
    if (err != 0) {
        // Only the link itself can tell that the road is not offered: nothing is touched yet.
        return {err, LinksRefused(err), {}};
    }
    // From here until the unlink is through, the file has both names. Nothing else is done in
    // between, so the window is the unlink itself; what a kill leaves in it is two names of one
    // file, never a lost one.
    err = RunStep(RenameStep::UnlinkOld, fd, from, [&] { return ::unlinkat(fd, from.c_str(), 0); });
    if (err == 0) {
        return {};
    }
    // The old name still holds the file: take the new one away again, and say so if it stays.
    if (RunStep(RenameStep::UnlinkNew, fd, to, [&] { return ::unlinkat(fd, to.c_str(), 0); }) ==
        0) {
        return {err, false, {}};
    }
    return {err, false,
            "The file could not be taken off either name and is now under two names, " +
                Quote(from) + " and " + Quote(to) + "."};
}

// What a reservation of this process holds (see TemporaryName.h).
const std::string& ReservationContent() {
    static const std::string s_content = tolvane::MakeReservationContent(::getpid());
    return s_content;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the entry under name is still the file made as our reservation, unchanged since we
// wrote it: no other program has written to it (as far as the file system's clock can tell).
bool StillOurReservation(int fd, const std::string& name, const struct stat& made) {
    struct stat now;
    return ::fstatat(fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           now.st_dev == made.st_dev && now.st_ino == made.st_ino && S_ISREG(now.st_mode) &&
           now.st_size == made.st_size && SameTime(now.st_mtim, made.st_mtim) &&
           SameTime(now.st_ctim, made.st_ctim);
}

// Only file systems that offer neither a no-replace rename nor hard links get here. The new
// name is first taken with a file of our own (one line that says what it is), which no other
// program can then take; the rename replaces that file only while it is still ours. What remains
// open is the moment between that last look and the rename: a program that removes our reservation
// and puts a file of its own there just then would see it replaced. A kill between the reservation
// and the rename leaves that file under the new name.
RoadResult ReserveThenRename(int fd, const std::string& from, const std::string& to) {
    using tolvane::RenameStep;
    int reservation = -1;
    int err = RunStep(RenameStep::Reserve, fd, to, [&] {
        reservation = ::openat(fd, to.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        return reservation >= 0 ? 0 : -1;
    });
    if (err != 0) {
        return {err, false, {}};
    }
    // The reservation says what it is, so that one a kill leaves behind can be known. On a full
    // file system the line may not fit; the rename needs no room, so it goes on without it.
    const std::string& content = ReservationContent();
    while (::write(reservation, content.data(), content.size()) < 0 && errno == EINTR) {
    }
    struct stat made;
    const bool bKnown = ::fstat(reservation, &made) == 0;
    err = errno;
    ::close(reservation);
    const std::string leftThere =
        "The file " + Quote(to) +
        " that held the new name for the rename could not be removed again.";
    if (!bKnown) {
        return {err, false, leftThere}; // not known for ours, so not ours to remove
    }
    bool bTaken = false;
    err = RunStep(RenameStep::RenameOverReservation, fd, to, [&] {
        if (!StillOurReservation(fd, to, made)) {
            bTaken = true; // another program has the name now: its file, not ours to touch
            errno = EEXIST;
            return -1;
        }
        return ::renameat(fd, from.c_str(), fd, to.c_str());
    });
    if (err == 0 || bTaken || !StillOurReservation(fd, to, made)) {
        return {err, false, {}};
    }
    if (RunStep(RenameStep::RemoveReservation, fd, to,
                [&] { return ::unlinkat(fd, to.c_str(), 0); }) == 0) {
        return {err, false, {}};
    }
    return {err, false, leftThere};
}

// The answers by which a file system says it does not offer a way, rather than that the
// rename itself cannot be done.
bool KernelRefusedFlag(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP;
}

RoadResult RenameNoReplace(int fd, const std::string& from, const std::string& to) {
    switch (g_method) {
    case ShellRenameMethod::Auto: {
        int err = KernelNoReplace(fd, from.c_str(), to.c_str());
        if (!KernelRefusedFlag(err)) {
            return {err, false, {}};
        }
        [[fallthrough]];
    }
    case ShellRenameMethod::LinkThenUnlink: {
        RoadResult result = LinkThenUnlink(fd, from, to);
        if (!result.bNotOffered) {
            return result;
        }
        [[fallthrough]];
    }
    case ShellRenameMethod::CheckThenRename:
        break;
    }
    return ReserveThenRename(fd, from, to);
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
    return ReasonText(err);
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

// The road's own sentence, after the reason.
std::string Note(const RoadResult& road) {
    return road.note.empty() ? std::string() : " " + road.note;
}

int Done(ShellRename* pOp, const std::string& name) {
    if (pOp->pCollisions && name != pOp->strFrom.str()) {
        pOp->pCollisions->Vacated(pOp->strFrom.str());
    }
    pOp->strResultName.str() = name; // into the text's own buffer, which a run reuses
    pOp->bRenamed = true;
    return 0;
}

std::string Quote(const std::string& name) {
    return "\"" + Shown(name) + "\"";
}

// A case-insensitive file system finds our own file under the wanted name, so a direct rename
// is refused as taken. Going through a temporary name in the same folder does the case change
// with no-replace steps only. The temporary name begins with the file's own name and is
// visible, so that a file a kill leaves there can be known, by the user and by the next run.
// Returns 0, an errno, or kDistinctEntry; *pStranded is set when the file is left under the
// temporary name.
RoadResult ChangeCaseOnly(int fd, const std::string& from, const std::string& to,
                          std::string* pStranded) {
    static unsigned long s_counter = 0;
    const size_t nameMax = FolderNameMax(fd);
    std::string temp;
    RoadResult result;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = tolvane::MakeTemporaryName(from, ::getpid(), ++s_counter);
        if (temp.size() > nameMax) {
            return {ENAMETOOLONG, false,
                    "The new name differs from the old one only in case, and the file system "
                    "ignores case; the name is too long for the step in between, " +
                        Quote(temp) + "."};
        }
        result = RenameNoReplace(fd, from, temp);
        // Only a name found taken, with the file as it was, is a reason to try another.
        if (result.err != EEXIST || !result.note.empty()) {
            break;
        }
    }
    if (result.err != 0) {
        return result;
    }
    // With our file out of the way, a name that is still there is an entry of its own (a
    // second hard link of the same file), not our file seen through the file system's case
    // folding.
    struct stat st;
    bool bStillThere = ::fstatat(fd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    RoadResult forward =
        bStillThere ? RoadResult{kDistinctEntry, false, {}} : RenameNoReplace(fd, temp, to);
    if (forward.err == 0) {
        return forward;
    }
    if (!forward.note.empty()) {
        // Something of that step stayed behind: no further step, the user is told where.
        *pStranded = temp;
        return forward;
    }
    RoadResult back = RenameNoReplace(fd, temp, from);
    if (back.err != 0) {
        *pStranded = temp;
        forward.note = back.note;
    }
    return forward;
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
        (!SameFile(fd, from, to) && !TakenOnlyThroughCase(fd, from, to))) {
        return std::nullopt;
    }
    std::string stranded;
    RoadResult road = ChangeCaseOnly(fd, from, to, &stranded);
    if (road.err == 0) {
        return Done(pOp, to);
    }
    if (!stranded.empty()) {
        if (pOp->pCollisions) {
            pOp->pCollisions->Vacated(from);
        }
        pOp->strResultName = CString(stranded);
        return Fail(pOp, road.err,
                    Reason(road.err) +
                        ". The file could not be given its name back and is now named " +
                        Quote(stranded) + "." + Note(road));
    }
    if (road.err != kDistinctEntry) {
        return Fail(pOp, road.err, Reason(road.err) + "." + Note(road));
    }
    return std::nullopt;
}

// The wanted name is another entry's: the first free numbered name, "name (2).ext" on, found
// with what the run has learnt of the folder's numbered names.
int RenameToNumberedName(ShellRename* pOp, int fd, const std::string& from, const std::string& to) {
    auto askNameMax = [fd] { return FolderNameMax(fd); };
    const size_t nameMax = pOp->pCollisions ? pOp->pCollisions->NameMax(askNameMax) : askNameMax();
    // A try that leaves something behind ends the search there: no further names are made.
    RoadResult stopped;
    CollisionResult found =
        FindCollisionName(from, to, nameMax, pOp->pCollisions, [&](const std::string& candidate) {
            RoadResult road = RenameNoReplace(fd, from, candidate);
            if (road.note.empty()) {
                return road.err;
            }
            stopped = road;
            return road.err == EEXIST ? ECANCELED : road.err;
        });
    if (!stopped.note.empty()) {
        return Fail(pOp, stopped.err,
                    "The name is taken, and \"" + found.name +
                        "\" cannot be used: " + Reason(stopped.err) + "." + Note(stopped));
    }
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

int RenameNoReplaceAt(int dirFd, const std::string& from, const std::string& to,
                      std::string* pLeft) {
    RoadResult road = RenameNoReplace(dirFd, from, to);
    *pLeft = road.note;
    return road.err;
}

void SetRenameStepHook(RenameStepHook hook) {
    g_stepHook = std::move(hook);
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
    RoadResult road = RenameNoReplace(fd, from, to);
    if (road.err == 0) {
        return Done(pOp, to);
    }
    if (road.err != EEXIST || !road.note.empty()) {
        return Fail(pOp, road.err, Reason(road.err) + "." + Note(road));
    }

    if (std::optional<int> result = TryCaseOnlyChange(pOp, fd, from, to)) {
        return *result;
    }
    return RenameToNumberedName(pOp, fd, from, to);
}

} // namespace tolvane
