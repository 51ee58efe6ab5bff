// What the reliability suites share: driving the real dialog as a user would, answering its
// boxes, photographing folders to prove that nothing was lost, and scratch file systems made
// from loop images for the faults a plain temp folder cannot show.
#pragma once

#include "support/Boxes.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/Mounts.h"
#include "ui/RenameDlg.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tolvane::reliability {

// Every option of the form, as the user sets it.
struct Options {
    std::string folder;
    std::string prefix;
    std::string suffix;
    std::string startNumber = "1";
    bool useCurrentName = false;
    bool autoNumber = true;
    bool nameLower = false;
    bool nameUpper = false;
    bool extLower = false;
    bool extUpper = false;
    bool changeExt = false;
    std::string newExt;
    int scope = 1; // 0 all files, 1 listed extensions
    std::vector<std::string> extensions{"bmp", "gif", "jpg", "png", "tga", "tif"};
};

// Sets the controls of a freshly created form to the options the way a user does it: typing
// into the edits,
// clicking the boxes and radio buttons (so that the interlocks run) and editing the extension
// list with its Add and Remove buttons. Fails the test when the fields do not end up holding
// what was set, since a run on other options would prove nothing.
void ApplyOptions(CRenameDlg& dlg, const Options& options);

// Presses Rename.
void PressRename(CRenameDlg& dlg);

using Box = test::ShownBox;
using test::SetImmutable;

// Answers every message box and records it; a sound is recorded as well. Hands the boxes and
// sounds back to what was there before when it goes.
class BoxAnswerer {
public:
    using Answer = test::ScopedMessageBoxes::Answer;
    // By default: Yes to the question, OK to everything else.
    BoxAnswerer() = default;
    explicit BoxAnswerer(Answer answer) : m_boxes(std::move(answer)) {}

    void setAnswer(Answer answer) { m_boxes.setAnswer(std::move(answer)); }
    const std::vector<Box>& boxes() const { return m_boxes.boxes(); }
    const std::vector<std::string>& sounds() const { return m_sounds.sounds(); }
    void clear();

    // The boxes of one type, their texts in order.
    std::vector<std::string> texts(unsigned type) const { return m_boxes.texts(type); }
    // The rename error boxes ("Cannot rename ...").
    std::vector<std::string> errors() const;
    bool shown(const std::string& text) const { return m_boxes.shown(text); }
    bool aborted() const { return shown("Aborted!"); }

private:
    test::ScopedMessageBoxes m_boxes;
    test::ScopedSounds m_sounds;
};

// The start of the error box for a file, as the rename shows it.
std::string ErrorPrefixFor(const std::string& name);

// One entry of a photographed tree: a file with its content, a link with its target, a folder,
// or something else (a fifo).
struct Node {
    char kind; // 'f', 'l', 'd', 'o'
    std::string data;
    bool operator==(const Node&) const = default;
};
void PrintTo(const Node& node, std::ostream* pOut);
// Every entry under root, by its path relative to root, links not followed.
std::map<std::string, Node> Photograph(const std::string& root);

// Regular files directly in a folder: name -> content.
std::map<std::string, std::string> FilesIn(const std::string& folder);

// One entry directly in a folder, as the kill tests hold it against what may be there: what it
// is (as a Node's kind), a file's content, and how many names its file has.
struct FolderEntryState {
    char kind; // 'f', 'l', 'd', 'o'
    std::string content;
    nlink_t links;
};
// Every entry directly in a folder (not "." and ".."), by name, links not followed.
std::map<std::string, FolderEntryState> Look(const std::string& folder);

// Whether a name is the wanted name or one that the rename gives on a collision: the wanted
// name's base (before its last ".", unless that is the first byte), cut on a character
// boundary or whole, then " (n)" with n of 2 or more, then the wanted name's extension.
bool IsCollisionNameOf(const std::string& name, const std::string& wanted);

// The running number as the run writes it: the decimal text, padded with zeros to the width
// that the limit (start number + count) needs, 1 to 6 digits, and cut to that width.
std::string ExpectedNumber(int n, int limit);

// A file system of its own, made from an image file (or held in memory, or a view of a folder)
// and mounted on a folder, for the faults that need one: a read-only or a case-insensitive file
// system, or a place where chattr works. Needs root and the file system's tools; when the
// machine refuses, mounted() is false and why() says what was missing. The image and the mount
// go with the object.
class ScratchFileSystem {
public:
    enum class Kind {
        Ext4,    // kernel mount of an ext4 image
        Tmpfs,   // the kernel's tmpfs of nMegabytes, no set-user-id programs or devices on it
        Fat,     // FAT: the kernel's vfat, else the FUSE driver fusefat without its caches
        FuseFat, // FAT through fusefat alone, without the kernel's name and attribute caches
        FuseFatDefaultCaches, // FAT through fusefat alone, as a user mounts it: the kernel
                              // keeps each name it looked up for a second
        Bindfs,  // a folder of the temp folder seen through bindfs (FUSE): hard links, but no
                 // rename that refuses to replace; nMegabytes is not used
        Delayed, // a folder of the temp folder seen through tolvane_delayfs (FUSE), every request
                 // answered after nDelayUs, like a share over a network: the temp folder's
                 // renames with their flags and its inode numbers; nMegabytes is not used
    };
    static constexpr long kDefaultDelayUs = 1000;
    ScratchFileSystem(Kind kind, int nMegabytes, long nDelayUs = kDefaultDelayUs);
    ~ScratchFileSystem();
    ScratchFileSystem(const ScratchFileSystem&) = delete;
    ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

    bool mounted() const { return m_bMounted; }
    const std::string& why() const { return m_why; }
    const std::string& path() const { return m_mountPoint; }
    const std::string& driver() const { return m_driver; }
    // For Bindfs and Delayed: the folder it shows, where chattr works when the temp folder
    // allows it.
    const std::string& backing() const { return m_backing; }
    // Where tolvane_delayfs is; empty when this build has none (no libfuse3).
    static std::string DelayFsPath();
    // Mounts it again read-only (or writable). False when that fails.
    bool remount(bool bReadOnly);

private:
    void mountTmpfs(int nMegabytes);
    void mountBindfs();
    void mountDelayed(long nDelayUs);
    bool makeBackingFolders(const char* pszWhat);
    void mountFuseFat(const std::string& options);
    void unmount();
    test::TempFolder m_home;
    std::string m_image;
    std::string m_mountPoint;
    std::string m_why;
    std::string m_driver;
    std::string m_backing;
    std::unique_ptr<test::ScopedMount> m_pKernelMount; // Tmpfs, which goes with it
    bool m_bMounted = false;
    bool m_bFuse = false;
};

// The rename driver (tests/reliability/driver) in a child process, its standard output read
// line by line. The driver answers every box with Yes or OK and writes "BOX <type> <text>",
// "SOUND <alias>" and, at its end, "DONE".
class DriverProcess {
public:
    DriverProcess() = default;
    ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // Where the driver is; empty when this build has none.
    static std::string Path();
    // Makes the driver runnable by another user: the build folder may be closed to others (a
    // clone in a private folder), so the driver, which needs nothing from the build tree, is
    // copied into a temp folder of its own that others may enter but not list, and run there
    // once as that user. False, with the reason in *pWhy, when that user still cannot run it.
    bool PrepareForUser(long nUser, std::string* pWhy);
    // Starts it on the folder with the settings store under configHome and the journal under
    // configHome/state (XDG_STATE_HOME); with a user id, as
    // that user (and its group of the same number) without supplementary groups, from the copy
    // PrepareForUser made (it is made here when it was not).
    bool Start(const std::string& folder, const std::string& prefix, bool bUseCurrentName,
               const std::string& configHome, long nUser = -1);
    // Starts it with other arguments (its --start and --undo modes).
    bool Start(const std::vector<std::string>& args, const std::string& configHome,
               long nUser = -1);
    // Before Start: a further argument for the driver ("lower" or "upper": case changes of the
    // extension only), and variables of its environment to set (TMPDIR, say).
    void setExtensionCase(const std::string& extCase) { m_extCase = extCase; }
    void setEnvironment(const std::string& name, const std::string& value) {
        m_environment.push_back(name + "=" + value);
    }
    // The next line, without its line feed; false at the end of the output or after timeoutMs.
    bool ReadLine(std::string* pLine, int timeoutMs);
    void Kill();
    // Waits for the end and returns the wait status.
    int Wait();

private:
    // Runs args with env in a child whose standard output goes to outFd (with standard error,
    // to /dev/null when outFd is -1), as nUser when that is not -1. The child's id, or -1.
    static int Spawn(std::vector<std::string> args, std::vector<std::string> env, int outFd,
                     long nUser);

    std::unique_ptr<test::TempFolder> m_pCopyFolder; // the copy for another user, and its home
    std::string m_copy;
    long m_nCopyUser = -1;
    int m_pid = -1;
    int m_fd = -1;
    std::string m_buffer;
    std::string m_extCase;
    std::vector<std::string> m_environment;
};

// Runs the driver with the arguments to its end, the settings and journals under home; its
// boxes ("BOX <type> <text>"), in order. A driver that does not start or does not end well (with
// "DONE" and 0) fails the test.
std::vector<std::string> RunDriver(const std::vector<std::string>& args, const std::string& home);

// Whether the driver runs under home have a journal of a run started at sinceNs (nanoseconds
// since 1970) or later, and the newest such records its run's end. A kill that lands after the
// end record and before the driver says "DONE" caught a run that had ended.
bool NewestRunEnded(const std::string& home, std::int64_t sinceNs);

// Now, in nanoseconds since 1970, as the journals count their runs' starts.
std::int64_t NowNs();

// Empty files IMG_1.JPG ... IMG_n.JPG made in the folder open as dirFd, quickly enough for a
// hundred thousand. False, with a failure naming the file, when one cannot be made.
bool MakeEmptyPhotos(int dirFd, int nFiles);

// The inode numbers of the entries of a folder (not "." and ".."), by name, from the listing
// alone: a file is known by its inode, so that 100,000 of them can be traced without opening
// one.
std::map<std::string, ino_t> InodesIn(const std::string& folder);

// Removes these entries of the folder open as dirFd, which is cheaper for a hundred thousand
// files than the temp folder's careful clean-up.
void RemoveEntries(int dirFd, const std::map<std::string, ino_t>& entries);

// Runs a shell command quietly; true when it exited with 0.
bool Shell(const std::string& command);
std::string Quoted(const std::string& path);

// A whole number from the environment, or fallback.
long EnvNumber(const char* name, long fallback);

// A name as a quoted string of printable ASCII, other bytes as \xNN, for failure messages.
std::string Shown(const std::string& s);

} // namespace tolvane::reliability
