// tolvane_delayfs: a folder seen through FUSE, every request answered after a set delay, so
// that the suites and the benchmark can see the program on something that behaves like a
// network share (each rename, lookup and listing a round trip) without a network.
//
//   tolvane_delayfs SOURCE MOUNTPOINT [--delay-us N] [-f] [-o OPTION[,OPTION...]]
//
// The delay is in microseconds, 1000 by default. Without -f it goes into the background once
// the mount is in place, so that the command's end means the folder can be used; unmounting
// the folder (umount, fusermount -u) ends it. Every request passes through to the same path
// under SOURCE with the real inode numbers, renames with their flags (no-replace and exchange),
// hard links and their counts as the source keeps them.
#define FUSE_USE_VERSION 35
#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

struct Share {
    int sourceFd = -1;
    long delayUs = 1000;
};

Share g_share;

// The round trip of every request. A sleep, not a spin: the delay stands for waiting on the
// other end, which takes no time of this machine.
void Delay() {
    if (g_share.delayUs <= 0) {
        return;
    }
    timespec left{g_share.delayUs / 1000000, (g_share.delayUs % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// FUSE names everything from the mount's root ("/a/b"); the same entry under the source,
// relative to its descriptor.
const char* Relative(const char* path) {
    while (*path == '/') {
        ++path;
    }
    return *path ? path : ".";
}

int Result(int rc) {
    return rc < 0 ? -errno : rc;
}

int FdOf(const fuse_file_info* fi) {
    return static_cast<int>(fi->fh);
}

// A request with a path: the delay, then the call on the source.
template <typename Call> int Answer(Call call) {
    Delay();
    return Result(call());
}

void* Init(fuse_conn_info* /*conn*/, fuse_config* cfg) {
    cfg->use_ino = 1;
    cfg->readdir_ino = 1;
    // Names and attributes come from the source on every request that asks, so that what the
    // kernel shows is what the source holds; each such request pays the delay, as on a share
    // whose client keeps nothing.
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    // Unlinking an open file removes it on the source at once, as a share does, rather than
    // hiding it under a name of FUSE's own.
    cfg->hard_remove = 1;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
    Delay();
    if (fi) {
        return Result(fstat(FdOf(fi), st));
    }
    return Result(fstatat(g_share.sourceFd, Relative(path), st, AT_SYMLINK_NOFOLLOW));
}

int Access(const char* path, int mask) {
    return Answer([&] { return faccessat(g_share.sourceFd, Relative(path), mask, 0); });
}

int ReadLink(const char* path, char* buf, size_t size) {
    Delay();
    if (size == 0) {
        return -EINVAL;
    }
    ssize_t n = readlinkat(g_share.sourceFd, Relative(path), buf, size - 1);
    if (n < 0) {
        return -errno;
    }
    buf[n] = '\0';
    return 0;
}

int MakeNode(const char* path, mode_t mode, dev_t rdev) {
    return Answer([&] { return mknodat(g_share.sourceFd, Relative(path), mode, rdev); });
}

int MakeDir(const char* path, mode_t mode) {
    return Answer([&] { return mkdirat(g_share.sourceFd, Relative(path), mode); });
}

int Unlink(const char* path) {
    return Answer([&] { return unlinkat(g_share.sourceFd, Relative(path), 0); });
}

int RemoveDir(const char* path) {
    return Answer([&] { return unlinkat(g_share.sourceFd, Relative(path), AT_REMOVEDIR); });
}

int Symlink(const char* target, const char* path) {
    return Answer([&] { return symlinkat(target, g_share.sourceFd, Relative(path)); });
}

// With its flags: RENAME_NOREPLACE is the rename the program relies on never to replace a
// file, RENAME_EXCHANGE swaps two names.
int Rename(const char* from, const char* to, unsigned int flags) {
    return Answer([&] {
        return static_cast<int>(syscall(SYS_renameat2, g_share.sourceFd, Relative(from),
                                        g_share.sourceFd, Relative(to), flags));
    });
}

int Link(const char* from, const char* to) {
    return Answer([&] {
        return linkat(g_share.sourceFd, Relative(from), g_share.sourceFd, Relative(to), 0);
    });
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info* fi) {
    Delay();
    if (fi) {
        return Result(fchmod(FdOf(fi), mode));
    }
    return Result(fchmodat(g_share.sourceFd, Relative(path), mode, 0));
}

int ChangeOwner(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
    Delay();
    if (fi) {
        return Result(fchown(FdOf(fi), uid, gid));
    }
    return Result(fchownat(g_share.sourceFd, Relative(path), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    Delay();
    if (fi) {
        return Result(ftruncate(FdOf(fi), size));
    }
    int fd = openat(g_share.sourceFd, Relative(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    int rc = Result(ftruncate(fd, size));
    close(fd);
    return rc;
}

int SetTimes(const char* path, const timespec tv[2], fuse_file_info* fi) {
    Delay();
    if (fi) {
        return Result(futimens(FdOf(fi), tv));
    }
    return Result(utimensat(g_share.sourceFd, Relative(path), tv, AT_SYMLINK_NOFOLLOW));
}

int OpenWith(const char* path, int flags, mode_t mode, fuse_file_info* fi) {
    int fd = openat(g_share.sourceFd, Relative(path), flags | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    Delay();
    return OpenWith(path, fi->flags | O_CREAT, mode, fi);
}

int Open(const char* path, fuse_file_info* fi) {
    Delay();
    return OpenWith(path, fi->flags, 0, fi);
}

int Read(const char* /*path*/, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    Delay();
    ssize_t n = pread(FdOf(fi), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int Write(const char* /*path*/, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    Delay();
    ssize_t n = pwrite(FdOf(fi), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int StatFs(const char* path, struct statvfs* st) {
    Delay();
    int fd = openat(g_share.sourceFd, Relative(path), O_RDONLY | O_CLOEXEC | O_PATH);
    if (fd < 0) {
        return -errno;
    }
    int rc = Result(fstatvfs(fd, st));
    close(fd);
    return rc;
}

int Flush(const char* /*path*/, fuse_file_info* fi) {
    Delay();
    // What close(2) reports on the source must reach the caller's close: close a copy.
    int copy = dup(FdOf(fi));
    return copy < 0 ? -errno : Result(close(copy));
}

int Release(const char* /*path*/, fuse_file_info* fi) {
    Delay();
    close(FdOf(fi));
    return 0;
}

int Fsync(const char* /*path*/, int bDataOnly, fuse_file_info* fi) {
    Delay();
    return Result(bDataOnly ? fdatasync(FdOf(fi)) : fsync(FdOf(fi)));
}

int Fallocate(const char* /*path*/, int mode, off_t offset, off_t length, fuse_file_info* fi) {
    Delay();
    return Result(fallocate(FdOf(fi), mode, offset, length));
}

off_t Seek(const char* /*path*/, off_t offset, int whence, fuse_file_info* fi) {
    Delay();
    off_t result = lseek(FdOf(fi), offset, whence);
    return result < 0 ? -errno : result;
}

// A listing holds its DIR for the folder's whole read, as a share's handle does.
DIR* DirOf(const fuse_file_info* fi) {
    return reinterpret_cast<DIR*>(static_cast<uintptr_t>(fi->fh));
}

int OpenDir(const char* path, fuse_file_info* fi) {
    Delay();
    int fd = openat(g_share.sourceFd, Relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    DIR* pDir = fdopendir(fd);
    if (!pDir) {
        int err = errno;
        close(fd);
        return -err;
    }
    fi->fh = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pDir));
    return 0;
}

// The whole folder in one answer, with each entry's inode number and type: one round trip
// per listing, however large the folder.
int ReadDir(const char* /*path*/, void* buf, fuse_fill_dir_t fill, off_t /*offset*/,
            fuse_file_info* fi, fuse_readdir_flags /*flags*/) {
    Delay();
    DIR* pDir = DirOf(fi);
    rewinddir(pDir);
    for (;;) {
        errno = 0;
        const dirent* pEntry = readdir(pDir);
        if (!pEntry) {
            return -errno;
        }
        struct stat st {};
        st.st_ino = pEntry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(pEntry->d_type));
        if (fill(buf, pEntry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) {
            return 0;
        }
    }
}

int ReleaseDir(const char* /*path*/, fuse_file_info* fi) {
    Delay();
    closedir(DirOf(fi));
    return 0;
}

int FsyncDir(const char* /*path*/, int bDataOnly, fuse_file_info* fi) {
    Delay();
    int fd = dirfd(DirOf(fi));
    return Result(bDataOnly ? fdatasync(fd) : fsync(fd));
}

fuse_operations Operations() {
    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.access = Access;
    ops.readlink = ReadLink;
    ops.mknod = MakeNode;
    ops.mkdir = MakeDir;
    ops.unlink = Unlink;
    ops.rmdir = RemoveDir;
    ops.symlink = Symlink;
    ops.rename = Rename;
    ops.link = Link;
    ops.chmod = ChangeMode;
    ops.chown = ChangeOwner;
    ops.truncate = Truncate;
    ops.utimens = SetTimes;
    ops.create = Create;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.statfs = StatFs;
    ops.flush = Flush;
    ops.release = Release;
    ops.fsync = Fsync;
    ops.fallocate = Fallocate;
    ops.lseek = Seek;
    ops.opendir = OpenDir;
    ops.readdir = ReadDir;
    ops.releasedir = ReleaseDir;
    ops.fsyncdir = FsyncDir;
    return ops;
}

[[noreturn]] void Usage(int status) {
    std::fprintf(status == 0 ? stdout : stderr,
                 "usage: tolvane_delayfs SOURCE MOUNTPOINT [--delay-us N] [-f] [-o OPTIONS]\n"
                 "  shows SOURCE at MOUNTPOINT, every request answered after N microseconds\n"
                 "  (default 1000); -f stays in the foreground, -o passes mount options\n");
    std::exit(status);
}

// Our own arguments out, the rest (the mount point, -f, -o ...) for FUSE.
std::vector<std::string> ParseArguments(int argc, char** argv, std::string* pSource) {
    std::vector<std::string> fuseArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--delay-us") {
            if (i + 1 >= argc) {
                Usage(2);
            }
            char* pEnd = nullptr;
            g_share.delayUs = std::strtol(argv[++i], &pEnd, 10);
            if (!pEnd || *pEnd != '\0' || g_share.delayUs < 0) {
                Usage(2);
            }
        } else if (arg == "-h" || arg == "--help") {
            Usage(0);
        } else if (arg == "-o") {
            if (i + 1 >= argc) {
                Usage(2);
            }
            fuseArgs.push_back(arg);
            fuseArgs.push_back(argv[++i]);
        } else if (arg[0] != '-' && pSource->empty()) {
            *pSource = arg;
        } else {
            fuseArgs.push_back(arg);
        }
    }
    if (pSource->empty() || fuseArgs.size() < 2) {
        Usage(2);
    }
    return fuseArgs;
}

} // namespace

int main(int argc, char** argv) {
    std::string source;
    std::vector<std::string> fuseArgs = ParseArguments(argc, argv, &source);
    // Opened before FUSE goes into the background, which changes to "/".
    g_share.sourceFd = open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_share.sourceFd < 0) {
        std::fprintf(stderr, "tolvane_delayfs: cannot open %s: %s\n", source.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // The kernel gives us the caller's mode bits as they are: the source applies no umask of
    // this process's on top.
    umask(0);
    // The source's permissions decide, as on the source itself, for every user: the suites run
    // the program as other users too.
    fuseArgs.push_back("-o");
    fuseArgs.push_back("default_permissions,allow_other,fsname=tolvane_delayfs,subtype=delayfs");
    std::vector<char*> args;
    for (std::string& arg : fuseArgs) {
        args.push_back(arg.data());
    }
    const fuse_operations ops = Operations();
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
