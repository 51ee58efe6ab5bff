// A file's identity: what a run records of each file right before its first rename, so that Undo
// and the recovery can tell later whether the entry under a name is still that very file. A
// name proves nothing (the user may have put another file there since); the identity does.
//
// Which facts identify a file depends on the file system, and the rule that applies is taken
// with them:
//   ByInodeAndBirth  the inode number and the birth time, where the file system keeps a birth
//                    time and is not an overlay: an inode number given again to a new file
//                    comes with a new birth time.
//   BySizeAndTime    the size and the time of the last change of content, everywhere else: FAT
//                    through FUSE, bindfs and overlays may hand out other inode numbers for the
//                    same file from one mount to the next, and give no birth time.
// The facts are taken with statx of the name (never readdir's inode number, which an overlay
// changes), not following a symbolic link: a link is identified as the link it is.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace tolvane {

enum class IdentityRule : std::uint8_t {
    ByInodeAndBirth = 1,
    BySizeAndTime = 2,
};

struct FileIdentity {
    IdentityRule rule = IdentityRule::BySizeAndTime;
    std::uint64_t inode = 0;
    std::int64_t birthNs = 0; // nanoseconds since 1970; 0 where the file system keeps none
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0; // nanoseconds since 1970
    // Neither is recorded in a journal. The device the file lies on, as stat() gives it (every
    // file of a run lies in the run's folder; it tells an open folder from another), and the
    // names the file has now (0 where the file system does not say).
    std::uint64_t device = 0;
    std::uint32_t links = 0;
};

// Whether the file now (taken afresh) is the file recorded, by the rule recorded with it: inode
// and birth time equal, or size and time of change equal. Under BySizeAndTime a file whose
// content was changed since no longer matches, and a copy that kept both size and time does: on
// those file systems nothing better is there to go by.
bool IsSameFile(const FileIdentity& recorded, const FileIdentity& now);

// Takes identities of the entries of one open folder. Whether the folder lies on an overlay is
// asked of the system once, when the reader is made; whether there is a birth time is told by
// statx file by file.
class IdentityReader {
public:
    // dirFd stays the caller's, and must stay open while the reader is used.
    explicit IdentityReader(int dirFd);

    // The identity of the entry pszName in the folder, by one statx call. An error (errno values
    // of the generic category) when the entry cannot be looked at, when the file system tells
    // neither size nor time of change, or when the folder's file system could not be asked at
    // all (then every call gives that error).
    std::error_code Take(const char* pszName, FileIdentity* pIdentity) const;

    bool IsOverlay() const { return m_bOverlay; }

private:
    int m_dirFd;
    bool m_bOverlay = false;
    // Where the rule is the folder's volume's (Windows: by its file system), asked once. The
    // Linux side decides file by file and leaves it unread.
    [[maybe_unused]] IdentityRule m_volumeRule = IdentityRule::BySizeAndTime;
    std::error_code m_folderError;
};

// The identity of the entry under name in the open folder, as a reader made for this one call
// takes it.
std::error_code IdentityAt(int dirFd, const std::string& name, FileIdentity* pIdentity);

// The identity of an open file or folder.
std::error_code IdentityOf(int fd, FileIdentity* pIdentity);

// Whether two identities are of one file system object: the same inode of the same device,
// whatever the rule (two names of one file now, not a file recorded earlier).
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// Whether the two names of the open folder are one file (two hard links, or a name the file
// system reads in another case); false when either is not there.
bool SameFile(int dirFd, const std::string& a, const std::string& b);

} // namespace tolvane
