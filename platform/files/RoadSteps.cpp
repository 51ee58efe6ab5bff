#include "platform/files/RoadSteps.h"

#include "platform/files/TemporaryName.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace tolvane {

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

bool IsOneOf(std::error_code error, std::initializer_list<std::errc> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](std::errc code) { return error == code; });
}

std::error_code KernelNoReplace(int fd, const char* pszFrom, const char* pszTo) {
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, fd, pszFrom, fd, pszTo, RENAME_NOREPLACE) == 0) {
        return {};
    }
    return LastError();
#else
    (void)fd;
    (void)pszFrom;
    (void)pszTo;
    return std::make_error_code(std::errc::function_not_supported);
#endif
}

// The answers by which a file system says it does not offer a way, rather than that the
// rename itself cannot be done.
bool KernelRefusedFlag(std::error_code error) {
    return IsOneOf(error, {std::errc::invalid_argument, std::errc::function_not_supported,
                           std::errc::operation_not_supported, std::errc::not_supported});
}

// The answers by which a file system says it does not offer hard links, rather than that this
// link cannot be made.
bool LinksRefused(std::error_code error) {
    // EPERM also comes from protected hard links (a file of another user) and from folders
    // and immutable files; the plain rename reports those in its own words.
    return IsOneOf(error, {std::errc::operation_not_permitted, std::errc::operation_not_supported,
                           std::errc::not_supported, std::errc::too_many_links,
                           std::errc::function_not_supported, std::errc::invalid_argument,
                           std::errc::cross_device_link});
}

// The steps of one road in one folder, each run unless the test seam fails it first.
class Steps {
public:
    Steps(int fd, const RenameStepHook& hook, const RenameStepDoneHook& done)
        : m_fd(fd), m_hook(hook), m_done(done) {}
    int fd() const { return m_fd; }

    // call returns 0, or -1 with errno.
    template <typename Call>
    std::error_code Run(RenameStep step, const std::string& name, Call call) const {
        if (m_hook) {
            if (std::error_code error = m_hook(step, m_fd, name)) {
                return error;
            }
        }
        const std::error_code result = call() == 0 ? std::error_code() : LastError();
        if (m_done) {
            m_done(step, m_fd, name, result);
        }
        return result;
    }

private:
    int m_fd;
    const RenameStepHook& m_hook;
    const RenameStepDoneHook& m_done;
};

struct LinkRoad {
    RoadOutcome outcome;
    bool bNotOffered = false; // the file system offers no hard links; nothing was touched
};

LinkRoad LinkThenUnlink(const Steps& steps, const std::string& from, const std::string& to) {
    const int fd = steps.fd();
    // Flags 0: a link is linked itself, not what it points to.
    std::error_code error = steps.Run(
        RenameStep::Link, to, [&] { return ::linkat(fd, from.c_str(), fd, to.c_str(), 0); });
    if (error) {
        // Only the link itself can tell that the road is not offered: nothing is touched yet.
        return {{error, {}}, LinksRefused(error)};
    }
    // From here until the unlink is through, the file has both names. Nothing else is done in
    // between, so the window is the unlink itself; what a kill leaves in it is two names of one
    // file, never a lost one.
    error = steps.Run(RenameStep::UnlinkOld, from, [&] { return ::unlinkat(fd, from.c_str(), 0); });
    if (!error) {
        return {};
    }
    // The old name still holds the file: take the new one away again, and say so if it stays.
    if (!steps.Run(RenameStep::UnlinkNew, to, [&] { return ::unlinkat(fd, to.c_str(), 0); })) {
        return {{error, {}}};
    }
    return {{error, {LeftBehind::TwoNames, from, to}}};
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

// Some file systems without hard links (fusefat) stamp a file renamed over another with the time
// of the rename, which would make a photo look changed today, and keep the journal, which knows
// the file there by its size and that time, from ever knowing it again: the times of its last
// change and its last reading, as they were before the rename, are put back under its new name.
// Where that cannot be done (a file of another user) the file keeps the new time, and only the way
// back's evidence of it is lost.
void KeepModificationTime(int fd, const std::string& name, const struct stat& before) {
    struct stat after;
    if (::fstatat(fd, name.c_str(), &after, AT_SYMLINK_NOFOLLOW) == 0 &&
        !SameTime(after.st_mtim, before.st_mtim)) {
        // Both times as they were: through FUSE a time left out may not be left as it is.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(fd, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

// Only file systems that offer neither a no-replace rename nor hard links get here. The new
// name is first taken with a file of our own (one line that says what it is), which no other
// program can then take; the rename replaces that file only while it is still ours. What remains
// open is the moment between that last look and the rename: a program that removes our reservation
// and puts a file of its own there just then would see it replaced. A kill between the reservation
// and the rename leaves that file under the new name.
RoadOutcome ReserveThenRename(const Steps& steps, const std::string& token, const std::string& from,
                              const std::string& to, const MarkAheadHook& markAhead) {
    if (token.empty()) {
        // A reservation nobody could tell for ours would be left for good: none is made.
        return {std::make_error_code(std::errc::resource_unavailable_try_again), {}};
    }
    const int fd = steps.fd();
    if (markAhead && TokenOfTemporaryName(to) != token) {
        // Named before it exists. No look first: through FUSE a look-up may be answered from a
        // name the kernel still keeps, where the exclusive create asks the file system itself.
        markAhead(to);
    }
    UniqueFd reservation;
    std::error_code error = steps.Run(RenameStep::Reserve, to, [&] {
        reservation.reset(::openat(fd, to.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
        return reservation ? 0 : -1;
    });
    if (error) {
        return {error, {}};
    }
    // The reservation says whose it is, so that one a kill leaves behind can be known by the
    // run's token. On a full file system the line may not fit; the rename needs no room, so it
    // goes on without it.
    const std::string content = MakeReservationContent(token);
    while (::write(reservation.get(), content.data(), content.size()) < 0 && errno == EINTR) {
    }
    struct stat made;
    const bool bKnown = ::fstat(reservation.get(), &made) == 0;
    error = LastError();
    reservation.reset();
    const Leftover leftThere{LeftBehind::Reservation, to, {}};
    if (!bKnown) {
        return {error, leftThere}; // not known for ours, so not ours to remove
    }
    bool bTaken = false;
    error = steps.Run(RenameStep::RenameOverReservation, to, [&] {
        struct stat file;
        const bool bFileKnown = ::fstatat(fd, from.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0;
        if (!StillOurReservation(fd, to, made)) {
            bTaken = true; // another program has the name now: its file, not ours to touch
            errno = EEXIST;
            return -1;
        }
        if (::renameat(fd, from.c_str(), fd, to.c_str()) != 0) {
            return -1;
        }
        if (bFileKnown) {
            KeepModificationTime(fd, to, file); // part of the step: a kill falls before or after
        }
        return 0;
    });
    if (!error || bTaken || !StillOurReservation(fd, to, made)) {
        return {error, {}};
    }
    if (!steps.Run(RenameStep::RemoveReservation, to,
                   [&] { return ::unlinkat(fd, to.c_str(), 0); })) {
        return {error, {}};
    }
    return {error, leftThere};
}

} // namespace

RoadOutcome RenameByRoad(RoadKind kind, int dirFd, const std::string& token,
                         const std::string& from, const std::string& to, const RoadHooks& hooks) {
    const Steps steps(dirFd, hooks.hook, hooks.done);
    switch (kind) {
    case RoadKind::Auto: {
        std::error_code error = KernelNoReplace(steps.fd(), from.c_str(), to.c_str());
        if (!KernelRefusedFlag(error)) {
            return {error, {}};
        }
        [[fallthrough]];
    }
    case RoadKind::LinkThenUnlink: {
        LinkRoad road = LinkThenUnlink(steps, from, to);
        if (!road.bNotOffered) {
            return road.outcome;
        }
        [[fallthrough]];
    }
    case RoadKind::CheckThenRename:
        break;
    }
    return ReserveThenRename(steps, token, from, to, hooks.markAhead);
}

} // namespace tolvane
