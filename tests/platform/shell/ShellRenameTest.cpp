#include "platform/shell/ShellRename.h"

#include "engine/FileRename.h"
#include "platform/MessageBox.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/TemporaryName.h"
#include "support/Boxes.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/Hosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tolvane::test::FolderFd;
using tolvane::test::ScopedMessageBoxes;
using tolvane::test::SetImmutable;
using tolvane::test::TempFolder;

namespace {

struct MethodCase {
    const char* title;
    tolvane::RoadKind method;
};

// Every way of not replacing a name runs on the same real folder, so that the fallbacks for
// file systems without the kernel's no-replace rename are covered here too.
const MethodCase kMethods[] = {
    {"no-replace rename", tolvane::RoadKind::Auto},
    {"link, then unlink", tolvane::RoadKind::LinkThenUnlink},
    {"look, then rename", tolvane::RoadKind::CheckThenRename},
};

// Walks the string one decoded character at a time, where a negative result from DecodeUnit marks
// bytes that do not decode. An empty string counts as valid, since the loop does not run.
bool IsValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        int length = 0;
        if (tolvane::text::DecodeUnit(s, i, &length) < 0) {
            return false;
        }
        // The step depends on DecodeUnit having set length to more than zero; left at its initial
        // 0, the loop would stand still.
        i += static_cast<size_t>(length);
    }
    return true;
}

class ShellRenameTest : public ::testing::Test {
protected:
    // Renames inside folder through an open descriptor, by the road of m_method with m_hook, as
    // the rename run does.
    tolvane::ShellRename Rename(const TempFolder& folder, const std::string& from,
                                const std::string& to, int* pResult) {
        FolderFd fd(folder.path());
        EXPECT_GE(fd.get(), 0);
        tolvane::RenameRoad road(fd.get(), m_method, m_hook, m_run);
        tolvane::ShellRename op;
        op.pRoad = &road;
        op.strFolder = folder.cpath() + "/";
        op.strFrom = CString(from);
        op.strTo = CString(to);
        *pResult = RenameAsked(op);
        op.pRoad = nullptr;
        return op;
    }

    // The shell's rename, its failure asked about in the run's box, as the run asks; the errno
    // of the failure, or 0.
    int RenameAsked(tolvane::ShellRename& op) {
        const tolvane::RenameOutcome outcome = tolvane::ShellRenameFile(&op);
        m_bCancelled = outcome.error && !tolvane::AskToGoOnAfterFailure(
                                            m_host, op.strFolder, op.strFrom, op.strTo, outcome);
        return outcome.error.value();
    }

    tolvane::test::BoxHost m_host;
    bool m_bCancelled = false; // the last rename's failure was answered Cancel

    tolvane::RoadKind m_method = tolvane::RoadKind::Auto;
    tolvane::RenameStepHook m_hook;
    tolvane::RoadRun m_run;
    TempFolder m_folder;
    // The button the fake message box answers with. The lambda in m_boxes reads it through this
    // when a box comes up, so a test may change it at any time before the rename.
    int m_nAnswer = IDOK;
    ScopedMessageBoxes m_boxes{[this](const std::string&, unsigned) { return m_nAnswer; }};
};

// One row of the table: the files and folders to create, the rename to ask for and the name that
// should result. The name in from must also be listed in files, because the test moves that
// entry's content to the expected name.
struct RenameCase {
    const char* title;
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    std::string from;
    std::string to;
    std::string expected; // the name the file has afterwards
};

TEST_F(ShellRenameTest, RenamesWithoutReplacingAnything) {
    const RenameCase cases[] = {
        {"plain", {"IMG_1.JPG"}, {}, "IMG_1.JPG", "Trip1.JPG", "Trip1.JPG"},
        {"same name does nothing", {"a.txt", "b.txt"}, {}, "a.txt", "a.txt", "a.txt"},
        {"change of case only", {"a.JPG"}, {}, "a.JPG", "a.jpg", "a.jpg"},
        {"change of case to another file's name",
         {"a.JPG", "a.jpg"},
         {},
         "a.JPG",
         "a.jpg",
         "a (2).jpg"},
        {"change of case, a third spelling taken too",
         {"Ab.JPG", "Ab.jpg", "aB.jpg"},
         {},
         "Ab.JPG",
         "Ab.jpg",
         "Ab (2).jpg"},
        {"change of case of a one-letter name", {"1.J", "1.j"}, {}, "1.J", "1.j", "1 (2).j"},
        {"change of case of non-ASCII letters",
         {"\xC3\xA9.jpg", "\xC3\x89.jpg"},
         {},
         "\xC3\xA9.jpg",
         "\xC3\x89.jpg",
         "\xC3\x89 (2).jpg"},
        {"taken name", {"a.txt", "b.txt"}, {}, "a.txt", "b.txt", "b (2).txt"},
        {"numbered name taken too",
         {"a.txt", "b.txt", "b (2).txt"},
         {},
         "a.txt",
         "b.txt",
         "b (3).txt"},
        {"no dot", {"x", "y"}, {}, "x", "y", "y (2)"},
        {"only a leading dot", {"a", ".jpg"}, {}, "a", ".jpg", ".jpg (2)"},
        {"several dots", {"a", "b.c.jpg"}, {}, "a", "b.c.jpg", "b.c (2).jpg"},
        {"taken by a folder", {"a.txt"}, {"b.txt"}, "a.txt", "b.txt", "b (2).txt"},
        {"trailing dot dropped", {"a.txt"}, {}, "a.txt", "b.", "b"},
        {"trailing dots dropped", {"a.txt"}, {}, "a.txt", "b..", "b"},
        {"trailing blank kept", {"a.txt"}, {}, "a.txt", "b. ", "b. "},
        {"trailing dot gives the same name", {"x"}, {}, "x", "x.", "x"},
        {"already has the numbered name",
         {"b.txt", "b (2).txt"},
         {},
         "b (2).txt",
         "b.txt",
         "b (2).txt"},
        {"bytes that are not UTF-8", {"\xFF.jpg"}, {}, "\xFF.jpg", "\xFE\xC3.jpg", "\xFE\xC3.jpg"},
        {"hidden name", {"a"}, {}, "a", ".a", ".a"},
    };
    for (const MethodCase& m : kMethods) {
        m_method = m.method;
        for (const RenameCase& c : cases) {
            SCOPED_TRACE(std::string(m.title) + ": " + c.title);
            TempFolder folder(m_folder.path());
            for (const std::string& name : c.files) {
                folder.write(name);
            }
            for (const std::string& name : c.dirs) {
                folder.mkdir(name);
            }
            auto expected = folder.contents();
            auto content = expected[c.from];
            expected.erase(c.from);
            expected[c.expected] = content;
            auto expectedNames = folder.names();
            std::erase(expectedNames, c.from);
            expectedNames.push_back(c.expected);
            std::sort(expectedNames.begin(), expectedNames.end());

            int err = -1;
            tolvane::ShellRename op = Rename(folder, c.from, c.to, &err);
            EXPECT_EQ(err, 0) << strerror(err);
            EXPECT_TRUE(op.bRenamed);
            EXPECT_FALSE(m_bCancelled);
            EXPECT_EQ(op.strResultName.str(), c.expected);
            EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().text;
            EXPECT_EQ(folder.names(), expectedNames);
            EXPECT_EQ(folder.contents(), expected);
            m_boxes.clear();
        }
    }
}

TEST_F(ShellRenameTest, SecondHardLinkIsAnotherName) {
    // Two names of one file look like a case-insensitive file system's answer to a case
    // change; the taken name must still get a number and keep its own entry.
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const MethodCase& m) {
        m_method = m.method;
        TempFolder folder(m_folder.path());
        folder.write("a", "shared");
        // POSIX rename() between two links of one file succeeds and does nothing, leaving both
        // names in place. A road that relied on it would report success with "a" still there,
        // which the check of the names below would catch.
        ASSERT_EQ(link(folder.file("a").c_str(), folder.file("b").c_str()), 0);
        int err = -1;
        tolvane::ShellRename op = Rename(folder, "a", "b", &err);
        EXPECT_EQ(err, 0) << strerror(err);
        EXPECT_EQ(op.strResultName.str(), "b (2)");
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"b", "b (2)"}));
        EXPECT_EQ(folder.read("b (2)"), "shared");
        EXPECT_TRUE(m_boxes.empty());
    };
    for (const MethodCase& m : kMethods) {
        SCOPED_TRACE(m.title);
        checkRow(m);
    }
}

// A symbolic link must be renamed as an entry of its own, whether or not its target exists. The
// dangling link matters because a check that followed links would find no file behind it and take
// the source for missing.
TEST_F(ShellRenameTest, RenamesLinksThemselves) {
    for (const MethodCase& m : kMethods) {
        SCOPED_TRACE(m.title);
        m_method = m.method;
        TempFolder folder(m_folder.path());
        folder.write("target.txt", "the target");
        folder.symlink("target.txt", "link");
        folder.symlink("nowhere", "dangling");
        for (auto [from, to] :
             {std::pair{"link", "renamed-link"}, std::pair{"dangling", "renamed-dangling"}}) {
            SCOPED_TRACE(from);
            // The loop variable is a plain character pointer, so one side is made a std::string to
            // compare the text and not the addresses.
            std::string pointsTo = from == std::string("link") ? "target.txt" : "nowhere";
            int err = -1;
            tolvane::ShellRename op = Rename(folder, from, to, &err);
            EXPECT_EQ(err, 0) << strerror(err);
            EXPECT_EQ(op.strResultName.str(), to);
            struct stat st = {};
            // lstat looks at the link itself; stat would follow it and fail for the renamed
            // dangling link, whose target does not exist.
            EXPECT_EQ(lstat(folder.file(to).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            // readlink adds no terminating zero. The zeroed buffer and the size less one leave
            // room for it, so the buffer can be turned into a string below.
            char buf[64] = {};
            EXPECT_GT(readlink(folder.file(to).c_str(), buf, sizeof buf - 1), 0);
            EXPECT_EQ(std::string(buf), pointsTo);
            EXPECT_FALSE(folder.exists(from));
        }
        EXPECT_EQ(folder.read("target.txt"), "the target");
        EXPECT_EQ(folder.names(),
                  (std::vector<std::string>{"renamed-dangling", "renamed-link", "target.txt"}));
    }
}

TEST_F(ShellRenameTest, FileGoneShowsBoxAndCancelAborts) {
    struct Case {
        int answer;
        bool bAborted;
    };
    for (const Case& c : {Case{IDOK, false}, Case{IDCANCEL, true}}) {
        // One row: a failed ASSERT_ ends this row only, and the next row still runs.
        const auto checkRow = [&](const MethodCase& m) {
            m_method = m.method;
            m_boxes.clear();
            m_nAnswer = c.answer;
            TempFolder folder(m_folder.path());
            folder.write("other.txt");
            int err = -1;
            tolvane::ShellRename op = Rename(folder, "gone.txt", "new.txt", &err);
            EXPECT_EQ(err, ENOENT);
            EXPECT_FALSE(op.bRenamed);
            EXPECT_EQ(op.strResultName.str(), "gone.txt");
            EXPECT_EQ(m_bCancelled, c.bAborted);
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].type, MB_OKCANCEL);
            EXPECT_EQ(m_boxes[0].text, "Cannot rename \"gone.txt\" to \"new.txt\" in " +
                                           folder.path() + ":\nNo such file or directory.");
            EXPECT_EQ(folder.names(), (std::vector<std::string>{"other.txt"}));
        };
        for (const MethodCase& m : kMethods) {
            SCOPED_TRACE(std::string(m.title) + (c.bAborted ? ", Cancel" : ", OK"));
            checkRow(m);
        }
    }
}

TEST_F(ShellRenameTest, RefusedNamesShowBoxAndLeaveTheFile) {
    struct Case {
        const char* title;
        std::string to;
        int expected;
        std::string reason; // the box's last line
    };
    const std::string invalid =
        "A file name cannot be empty, \".\" or \"..\", nor hold \"/\" or a zero byte.";
    const Case cases[] = {
        {"too long", std::string(300, 'n') + ".txt", ENAMETOOLONG, "File name too long."},
        {"into a subfolder", "sub/b.txt", EINVAL, invalid},
        {"parent", "..", EINVAL, invalid},
        {"empty", "", EINVAL, invalid},
        {"only dots", "...", EINVAL, invalid},
        {"zero byte", std::string("b\0c", 3), EINVAL, invalid},
    };
    m_folder.write("a.txt");
    m_folder.mkdir("sub");
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Case& c) {
        m_boxes.clear();
        int err = -1;
        tolvane::ShellRename op = Rename(m_folder, "a.txt", c.to, &err);
        EXPECT_EQ(err, c.expected);
        EXPECT_FALSE(op.bRenamed);
        EXPECT_FALSE(m_bCancelled);
        EXPECT_EQ(op.strResultName.str(), "a.txt");
        ASSERT_EQ(m_boxes.size(), 1u);
        std::string shownTo = c.to;
        std::replace(shownTo.begin(), shownTo.end(), '\0', '?');
        EXPECT_EQ(m_boxes[0].text, "Cannot rename \"a.txt\" to \"" + shownTo + "\" in " +
                                       m_folder.path() + ":\n" + c.reason);
        EXPECT_EQ(m_folder.names(), (std::vector<std::string>{"a.txt", "sub"}));
        EXPECT_EQ(m_folder.read("a.txt"), "content of a.txt");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
}

TEST_F(ShellRenameTest, NumberedNameTooLongGetsShorterBase) {
    // "é" is two bytes: the cut must fall between characters, not inside one.
    std::string base;
    for (int i = 0; i < 124; ++i) {
        base += "\xC3\xA9";
    }
    // 124 characters of two bytes make 248, and the extension brings it to 252, so this name still
    // fits in 255 bytes. Adding " (2)" would make 256, one too many, and that forces the base to
    // be cut.
    const std::string wanted = base + ".txt"; // 252 bytes
    m_folder.write("a.txt");
    m_folder.write(wanted);
    int err = -1;
    tolvane::ShellRename op = Rename(m_folder, "a.txt", wanted, &err);
    EXPECT_EQ(err, 0) << strerror(err);
    // The ending " (2).txt" takes 8 bytes, which leaves 247 for the base. That is odd and would
    // split a two-byte character, so the cut falls back to 246 and the whole name has 254 bytes.
    const std::string expected = base.substr(0, 246) + " (2).txt";
    EXPECT_EQ(op.strResultName.str(), expected);
    EXPECT_TRUE(IsValidUtf8(op.strResultName.str()));
    EXPECT_EQ(m_folder.read(expected), "content of a.txt");
    EXPECT_EQ(m_folder.read(wanted), "content of " + wanted);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ShellRenameTest, NoRoomForNumberReportsTooLong) {
    // Only the base may be shortened to make room, and here it is the single byte "a". The
    // extension with its dot is 254 bytes, so with " (2)" it makes 258 even without a base, and
    // the rename has to fail with ENAMETOOLONG.
    const std::string wanted = "a." + std::string(253, 'e'); // 255 bytes, all extension
    m_folder.write("b.txt");
    m_folder.write(wanted);
    int err = -1;
    tolvane::ShellRename op = Rename(m_folder, "b.txt", wanted, &err);
    EXPECT_EQ(err, ENAMETOOLONG);
    EXPECT_FALSE(op.bRenamed);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find("\"b.txt\""), std::string::npos);
    EXPECT_EQ(m_folder.names(), (std::vector<std::string>{wanted, "b.txt"}));
}

// The search for a free number ends at 10000. With "b.txt" and the numbers 2 to 10000 all taken,
// the call gives EEXIST and the box names the last candidate it tried. The loop's upper bound has
// to match the limit in the rename code: a higher limit there would find a free name and fail this
// test.
TEST_F(ShellRenameTest, EveryNumberedNameTakenReportsExists) {
    m_folder.write("a.txt");
    m_folder.write("b.txt", "");
    for (int n = 2; n <= 10000; ++n) {
        m_folder.write("b (" + std::to_string(n) + ").txt", "");
    }
    int err = -1;
    tolvane::ShellRename op = Rename(m_folder, "a.txt", "b.txt", &err);
    EXPECT_EQ(err, EEXIST);
    EXPECT_FALSE(op.bRenamed);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find("\"b (10000).txt\""), std::string::npos) << m_boxes[0].text;
    EXPECT_EQ(m_folder.read("a.txt"), "content of a.txt");
}

// The refusal is provoked in two ways, depending on the user. Without root the folder loses its
// write permission, which gives EACCES; root is not held by permissions, so the file is marked
// immutable instead, which gives EPERM. Each road must report the same error and the same text.
TEST_F(ShellRenameTest, FileThatCannotBeRenamedShowsReason) {
    m_folder.write("IMG_1.JPG");
    std::string expectedReason;
    int expectedErr = 0;
    bool bImmutable = false;
    if (geteuid() != 0) {
        // Without root a folder's permissions bite.
        ASSERT_EQ(chmod(m_folder.path().c_str(), 0555), 0);
        expectedErr = EACCES;
        expectedReason = "Permission denied.";
    } else {
        // Root may rename in any folder; only an immutable file stops it.
        if (!SetImmutable(m_folder.file("IMG_1.JPG"), true)) {
            GTEST_SKIP() << "the temp folder's file system cannot mark a file immutable "
                            "(chattr +i), and root ignores folder permissions";
        }
        bImmutable = true;
        expectedErr = EPERM;
        expectedReason = "Operation not permitted.";
    }
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const MethodCase& m) {
        m_method = m.method;
        m_boxes.clear();
        int err = -1;
        tolvane::ShellRename op = Rename(m_folder, "IMG_1.JPG", "Trip1.JPG", &err);
        EXPECT_EQ(err, expectedErr) << strerror(err);
        EXPECT_FALSE(op.bRenamed);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "Cannot rename \"IMG_1.JPG\" to \"Trip1.JPG\" in " +
                                       m_folder.path() + ":\n" + expectedReason);
        EXPECT_EQ(m_folder.names(), (std::vector<std::string>{"IMG_1.JPG"}));
    };
    for (const MethodCase& m : kMethods) {
        SCOPED_TRACE(m.title);
        checkRow(m);
    }
    // The change is undone before the fixture goes away, since neither an immutable file nor a
    // file in a folder without write permission can be deleted. The ASSERT_ sits inside checkRow,
    // so this part is reached even when a row fails.
    if (bImmutable) {
        EXPECT_TRUE(SetImmutable(m_folder.file("IMG_1.JPG"), false));
    } else {
        chmod(m_folder.path().c_str(), 0700);
    }
    EXPECT_EQ(m_folder.read("IMG_1.JPG"), "content of IMG_1.JPG");
}

TEST_F(ShellRenameTest, StaysInTheFolderAfterItMoved) {
    TempFolder outer(m_folder.path());
    ASSERT_EQ(mkdir(outer.file("photos").c_str(), 0755), 0);
    FolderFd fd(outer.file("photos"));
    ASSERT_GE(fd.get(), 0);
    int f = open(outer.file("photos/a.txt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(f, 0);
    close(f);
    // The folder is moved away and another one takes its name.
    ASSERT_EQ(rename(outer.file("photos").c_str(), outer.file("moved").c_str()), 0);
    ASSERT_EQ(mkdir(outer.file("photos").c_str(), 0755), 0);

    tolvane::RenameRoad road = tolvane::MakeRenameRoad(fd.get());
    tolvane::ShellRename op;
    op.pRoad = &road;
    op.strFolder = CString(outer.file("photos"));
    op.strFrom = "a.txt";
    op.strTo = "b.txt";
    EXPECT_EQ(RenameAsked(op), 0);
    EXPECT_TRUE(outer.exists("moved/b.txt"));
    EXPECT_FALSE(outer.exists("moved/a.txt"));
    EXPECT_FALSE(outer.exists("photos/b.txt"));
}

TEST_F(ShellRenameTest, WithoutDescriptorOpensTheNamedFolder) {
    m_folder.write("a.txt");
    tolvane::ShellRename op;
    op.strFolder = m_folder.cpath() + "/";
    op.strFrom = "a.txt";
    op.strTo = "b.txt";
    EXPECT_EQ(RenameAsked(op), 0);
    EXPECT_EQ(m_folder.names(), (std::vector<std::string>{"b.txt"}));

    op.strFolder = CString(m_folder.file("missing"));
    op.strFrom = "b.txt";
    op.strTo = "c.txt";
    EXPECT_EQ(RenameAsked(op), ENOENT);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find(m_folder.file("missing")), std::string::npos);
}

// A case-insensitive file system, where "a.JPG" and "a.jpg" are one name. It needs a loop
// mount of a FAT image, so root and mkfs.vfat; elsewhere the test says why it does not run.
class VfatMount {
public:
    // Goes from the cheapest check to the mount itself and gives up at the first obstacle, with
    // the reason in m_why and m_bMounted still false. A caller asks mounted() before using path(),
    // because the mount point may not even have been created.
    explicit VfatMount(const TempFolder& parent) : m_image(parent.file("fat.img")) {
        m_mountPoint = parent.file("mnt");
        if (geteuid() != 0) {
            m_why = "mounting a FAT image needs root";
            return;
        }
        if (system("command -v mkfs.vfat >/dev/null 2>&1") != 0) {
            m_why = "mkfs.vfat is not installed (package dosfstools)";
            return;
        }
        int fd = open(m_image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        // The file is stretched to 8 MiB without writing any data, which gives mkfs.vfat a size to
        // format.
        bool bSized = fd >= 0 && ftruncate(fd, 8 << 20) == 0;
        if (fd >= 0) {
            close(fd);
        }
        std::string mkfs = "mkfs.vfat '" + m_image + "' >/dev/null 2>&1";
        if (!bSized || system(mkfs.c_str()) != 0 || mkdir(m_mountPoint.c_str(), 0755) != 0) {
            m_why = "could not make a FAT image";
            return;
        }
        // Single quotes keep a path with blanks together as one argument when the shell reads the
        // command.
        std::string mount = "mount -o loop '" + m_image + "' '" + m_mountPoint + "' 2>/dev/null";
        if (system(mount.c_str()) != 0) {
            m_why =
                "the FAT image could not be mounted (no loop devices, or no vfat in this kernel)";
            return;
        }
        m_bMounted = true;
    }
    // MNT_DETACH takes the mount out of the tree at once, even if something still has a file open
    // on it. This must happen before the parent folder is removed; the test declares the mount as
    // a local, so it is destroyed before the fixture's m_folder.
    ~VfatMount() {
        if (m_bMounted) {
            umount2(m_mountPoint.c_str(), MNT_DETACH);
        }
    }
    VfatMount(const VfatMount&) = delete;
    VfatMount& operator=(const VfatMount&) = delete;

    bool mounted() const { return m_bMounted; }
    const std::string& why() const { return m_why; }
    const std::string& path() const { return m_mountPoint; }

private:
    std::string m_image;
    std::string m_mountPoint;
    std::string m_why;
    bool m_bMounted = false;
};

// On such a file system a lookup of "a.jpg" finds "a.JPG" itself, so the wanted name seems taken
// by the very file being renamed. That must count as a free name and get no number. The second
// rename checks the opposite: "OTHER.txt" finds a different file, "other.txt", so a number is due.
TEST_F(ShellRenameTest, CaseChangeOnCaseInsensitiveFileSystem) {
    VfatMount fat(m_folder);
    if (!fat.mounted()) {
        GTEST_SKIP() << "no case-insensitive file system to test on: " << fat.why();
    }
    // Declared after the mount and so destroyed before it, while the files in it can still be
    // reached.
    TempFolder folder(fat.path());
    folder.write("a.JPG");
    folder.write("b.txt");
    folder.write("other.txt");
    int err = -1;
    tolvane::ShellRename op = Rename(folder, "a.JPG", "a.jpg", &err);
    EXPECT_EQ(err, 0) << strerror(err);
    EXPECT_EQ(op.strResultName.str(), "a.jpg");
    // Another file under another case is still a taken name.
    op = Rename(folder, "b.txt", "OTHER.txt", &err);
    EXPECT_EQ(err, 0) << strerror(err);
    EXPECT_EQ(op.strResultName.str(), "OTHER (2).txt");
    // The names are in byte order, where capital letters come before small ones.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"OTHER (2).txt", "a.jpg", "other.txt"}));
    EXPECT_EQ(folder.read("a.jpg"), "content of a.JPG");
    EXPECT_EQ(folder.read("OTHER (2).txt"), "content of b.txt");
    EXPECT_TRUE(m_boxes.empty());
}

// ---- Every step of the roads other than the kernel's, failed on purpose. ----

// Fails the listed steps with their errno, every time they come, for the life of the object:
// the hook of the roads the test makes meanwhile.
class StepFaults {
public:
    // Puts a function into the caller's hook that compares each step with the list and returns the
    // errno of the first match. The list is moved into the function, so it does not depend on the
    // caller's argument staying alive. The hook itself is only pointed to and must outlive this
    // object.
    StepFaults(tolvane::RenameStepHook* pHook,
               std::vector<std::pair<tolvane::RenameStep, int>> faults)
        : m_pHook(pHook) {
        *m_pHook = [faults = std::move(faults)](tolvane::RenameStep step, int, const std::string&) {
            for (const auto& [failing, err] : faults) {
                if (failing == step) {
                    return std::error_code(err, std::generic_category());
                }
            }
            // An empty error code lets the step go ahead as usual.
            return std::error_code();
        };
    }
    // Leaves the hook empty instead of restoring what it held before, so two of these objects on
    // one hook do not nest.
    ~StepFaults() { *m_pHook = {}; }
    StepFaults(const StepFaults&) = delete;
    StepFaults& operator=(const StepFaults&) = delete;

private:
    tolvane::RenameStepHook* m_pHook;
};

struct StepFaultCase {
    const char* title;
    tolvane::RoadKind method;
    std::vector<std::pair<tolvane::RenameStep, int>> faults;
    int err;                        // what the rename returns
    std::vector<std::string> names; // the folder afterwards (it held a.txt and other.txt)
    std::string note;               // in the box after the reason, or "" for none
};

// The rows follow both fallback roads through their steps. A link refused with EPERM leads on to
// the reservation road, which succeeds, while EIO at the same step ends the rename. A later
// failure must be rolled back, so the folder looks as it did before; only if the rollback fails
// too does an extra name remain, and then the box has to mention it.
TEST_F(ShellRenameTest, FailedStepStopsThereAndSaysWhatItLeft) {
    using Step = tolvane::RenameStep;
    // Both notes begin with a blank because they follow directly after the full stop of the
    // reason.
    const std::string twoNames =
        " The file could not be taken off either name and is now under two names, \"a.txt\" and "
        "\"b.txt\".";
    const std::string emptyLeft =
        " The file \"b.txt\" that held the new name for the rename could not be removed "
        "again.";
    const StepFaultCase cases[] = {
        {"link fails: nothing else is tried",
         tolvane::RoadKind::LinkThenUnlink,
         {{Step::Link, EIO}},
         EIO,
         {"a.txt", "other.txt"},
         ""},
        {"links refused: the reservation road renames",
         tolvane::RoadKind::LinkThenUnlink,
         {{Step::Link, EPERM}},
         0,
         {"b.txt", "other.txt"},
         ""},
        {"old name stays: the new one is taken away again",
         tolvane::RoadKind::LinkThenUnlink,
         {{Step::UnlinkOld, EPERM}},
         EPERM,
         {"a.txt", "other.txt"},
         ""},
        {"neither name goes: two names, and no third",
         tolvane::RoadKind::LinkThenUnlink,
         {{Step::UnlinkOld, EPERM}, {Step::UnlinkNew, EPERM}},
         EPERM,
         {"a.txt", "b.txt", "other.txt"},
         twoNames},
        {"reservation refused",
         tolvane::RoadKind::CheckThenRename,
         {{Step::Reserve, EACCES}},
         EACCES,
         {"a.txt", "other.txt"},
         ""},
        {"rename over the reservation fails: the reservation goes",
         tolvane::RoadKind::CheckThenRename,
         {{Step::RenameOverReservation, EIO}},
         EIO,
         {"a.txt", "other.txt"},
         ""},
        {"and the reservation cannot go: it is named",
         tolvane::RoadKind::CheckThenRename,
         {{Step::RenameOverReservation, EIO}, {Step::RemoveReservation, EIO}},
         EIO,
         {"a.txt", "b.txt", "other.txt"},
         emptyLeft},
    };
    for (const StepFaultCase& c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        folder.write("a.txt");
        folder.write("other.txt");
        m_method = c.method;
        m_boxes.clear();
        int err = -1;
        tolvane::ShellRename op;
        {
            // The faults last for this block only; the hook is empty again before the results are
            // checked.
            StepFaults faults(&m_hook, c.faults);
            op = Rename(folder, "a.txt", "b.txt", &err);
        }
        EXPECT_EQ(err, c.err) << strerror(err);
        EXPECT_EQ(folder.names(), c.names);
        EXPECT_EQ(folder.read("other.txt"), "content of other.txt");
        // After any failure the old name must still hold the content, even in the rows where
        // "b.txt" was left behind as well.
        const std::string kept = c.err == 0 ? "b.txt" : "a.txt";
        EXPECT_EQ(folder.read(kept), "content of a.txt");
        EXPECT_EQ(op.bRenamed, c.err == 0);
        EXPECT_EQ(op.strResultName.str(), kept);
        if (c.err == 0) {
            EXPECT_TRUE(m_boxes.empty());
            continue;
        }
        ASSERT_EQ(m_boxes.size(), 1u);
        // strerrordesc_np gives the description of the error without translating it, so the
        // expected text does not depend on the locale.
        const std::string expected = "Cannot rename \"a.txt\" to \"b.txt\" in " + folder.path() +
                                     ":\n" + strerrordesc_np(c.err) + "." + c.note;
        EXPECT_EQ(m_boxes[0].text, expected);
    }
}

// A second link of the file under the wanted name, where neither name can be taken away: the
// box says so, and no numbered or temporary name is made.
TEST_F(ShellRenameTest, FailedRollbackMakesNoFurtherNames) {
    using Step = tolvane::RenameStep;
    for (const MethodCase& m : kMethods) {
        SCOPED_TRACE(m.title);
        TempFolder folder;
        folder.write("a.txt");
        folder.write("b.txt");
        m_method = m.method;
        m_boxes.clear();
        int err = -1;
        {
            // Both ways of ending the two-name state are blocked. The faults concern only the
            // unlink steps, so a road that makes no link does not meet them and renames as usual.
            StepFaults faults(&m_hook, {{Step::UnlinkOld, EPERM}, {Step::UnlinkNew, EPERM}});
            Rename(folder, "a.txt", "c.txt", &err);
        }
        if (m.method == tolvane::RoadKind::LinkThenUnlink) {
            EXPECT_EQ(err, EPERM);
            EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_NE(m_boxes[0].text.find("now under two names"), std::string::npos);
        } else {
            // The kernel's rename and the reservation road take no link to begin with.
            EXPECT_EQ(err, 0) << strerror(err);
            EXPECT_EQ(folder.names(), (std::vector<std::string>{"b.txt", "c.txt"}));
        }
    }
}

// The same when the wanted name is taken: the search for a numbered name ends at the first
// one that left the file under two names.
TEST_F(ShellRenameTest, FailedRollbackEndsTheNumberedNameSearch) {
    using Step = tolvane::RenameStep;
    TempFolder folder;
    folder.write("a.txt");
    folder.write("b.txt");
    m_method = tolvane::RoadKind::LinkThenUnlink;
    m_boxes.clear();
    int err = -1;
    {
        StepFaults faults(&m_hook, {{Step::UnlinkOld, EPERM}, {Step::UnlinkNew, EPERM}});
        // "b.txt" is taken, so the search goes on to "b (2).txt". The link to it succeeds, then
        // neither name can be removed. Trying "b (3).txt" next would give the file a third name,
        // so the search must stop here with EPERM.
        Rename(folder, "a.txt", "b.txt", &err);
    }
    EXPECT_EQ(err, EPERM);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.txt", "b (2).txt", "b.txt"}));
    EXPECT_EQ(folder.read("b (2).txt"), "content of a.txt");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Cannot rename \"a.txt\" to \"b.txt\" in " + folder.path() +
                                   ":\nThe name is taken, and \"b (2).txt\" cannot be used: "
                                   "Operation not permitted. The file could not be taken off "
                                   "either name and is now under two names, \"a.txt\" and "
                                   "\"b (2).txt\".");
}

// ---- The reservation road with another program racing for the wanted name. ----

struct RaceCase {
    const char* title;
    tolvane::RenameStep when; // the racer acts just before this step
    char how;                 // 'c' creates the name, 'r' replaces our reservation with its own
                              // file, 'w' writes into our reservation
    std::string expected;     // the name our file gets
};

// The reservation is a file the road creates under the wanted name and then renames over. The
// racer steps in before it is made, swaps it for another file, or writes into it. In each case
// "b.txt" then belongs to the racer, so our file must move on to "b (2).txt" and the racer's five
// bytes must survive.
TEST_F(ShellRenameTest, ReservationNeverReplacesARacersFile) {
    using Step = tolvane::RenameStep;
    const RaceCase cases[] = {
        {"name taken before the reservation", Step::Reserve, 'c', "b (2).txt"},
        {"reservation replaced before the rename", Step::RenameOverReservation, 'r', "b (2).txt"},
        {"reservation written to before the rename", Step::RenameOverReservation, 'w', "b (2).txt"},
    };
    m_method = tolvane::RoadKind::CheckThenRename;
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        folder.write("a.txt");
        m_boxes.clear();
        int nRaces = 0;
        m_hook = [&](Step step, int fd, const std::string& name) {
            // The counter goes up only when both the step and the name match, since the conditions
            // before it cut the test short. The racer therefore acts once, and the check for
            // exactly 1 below also shows that the road did not come back to "b.txt" at that step.
            if (step != c.when || name != "b.txt" || nRaces++ > 0) {
                return std::error_code();
            }
            // Removing the reservation first makes the open below create a new file. Without the
            // removal the open truncates the reservation itself and writes into it, which is the
            // 'w' case; for 'c' there is nothing there yet.
            if (c.how == 'r') {
                EXPECT_EQ(unlinkat(fd, name.c_str(), 0), 0);
            }
            int racer = openat(fd, name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            EXPECT_GE(racer, 0);
            EXPECT_EQ(write(racer, "racer", 5), 5);
            close(racer);
            // The racer reports no error, so the step goes ahead and the road has to notice the
            // change by itself.
            return std::error_code();
        };
        int err = -1;
        tolvane::ShellRename op = Rename(folder, "a.txt", "b.txt", &err);
        // The hook refers to locals of this loop by reference, so it must not stay in the fixture
        // beyond the row.
        m_hook = {};
        EXPECT_EQ(nRaces, 1);
        EXPECT_EQ(err, 0) << strerror(err);
        EXPECT_EQ(op.strResultName.str(), c.expected);
        EXPECT_EQ(folder.read("b.txt"), "racer");
        EXPECT_EQ(folder.read(c.expected), "content of a.txt");
        EXPECT_EQ(folder.names(), (std::vector<std::string>{c.expected, "b.txt"}));
        EXPECT_TRUE(m_boxes.empty());
    }
}

// ---- The marks a run leaves in the folder carry its token. ----

// A change of case stopped after its first step (the step to the wanted name fails, and so does
// the step back): the file stays under the run's temporary name, which the box names; on the
// reservation road, the reservation of that name held the run's token.
TEST_F(ShellRenameTest, ACaseChangeStoppedAfterItsFirstStepLeavesTheRunsMark) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    // A change of case on a folder that ignores case goes by way of a temporary name. This is the
    // first one the run would try, built from the old name, the token and the number 1, so the
    // test can predict it exactly.
    const std::string temp = tolvane::MakeTemporaryName("a.JPG", token, 1);
    for (tolvane::RoadKind kind :
         {tolvane::RoadKind::LinkThenUnlink, tolvane::RoadKind::CheckThenRename}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempFolder folder;
        folder.write("a.JPG");
        m_boxes.clear();
        m_method = kind;
        // The folder tells case apart, but the road is told it does not, as on FAT.
        m_run = tolvane::RoadRun{token, tolvane::FolderCase::Insensitive};
        std::vector<std::string> reservations;
        m_hook = [&](tolvane::RenameStep step, int fd, const std::string& name) {
            // The steps that would give the file the wanted name, or its own back.
            const bool bMakes =
                step == tolvane::RenameStep::Link || step == tolvane::RenameStep::Reserve;
            // Only the two real names are blocked. The step from "a.JPG" to the temporary name
            // passes, then both the step to "a.jpg" and the way back fail with EIO, which leaves
            // the file stranded halfway.
            if (bMakes && (name == "a.jpg" || name == "a.JPG")) {
                return std::make_error_code(std::errc::io_error);
            }
            // The reservation is about to be replaced by the file, so this is the last moment at
            // which its content can be read. It is recorded with its name and compared below.
            if (step == tolvane::RenameStep::RenameOverReservation) {
                char buf[128] = {};
                int held = openat(fd, name.c_str(), O_RDONLY | O_CLOEXEC);
                EXPECT_GE(held, 0);
                EXPECT_GE(read(held, buf, sizeof buf - 1), 0);
                close(held);
                reservations.push_back(name + ": " + buf);
            }
            return std::error_code();
        };
        int err = -1;
        tolvane::ShellRename op = Rename(folder, "a.JPG", "a.jpg", &err);
        m_hook = {};
        m_run = {};
        EXPECT_EQ(err, EIO);
        EXPECT_EQ(op.strResultName.str(), temp);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{temp}));
        EXPECT_EQ(folder.read(temp), "content of a.JPG");
        auto parts = tolvane::ParseTemporaryName(temp);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->token, token);
        EXPECT_EQ(parts->original, "a.JPG");
        // The link road makes no reservation, so its list must stay empty. The reservation road
        // records exactly one, for the temporary name, because the reservations of the two real
        // names were refused before they existed.
        const std::vector<std::string> expected =
            kind == tolvane::RoadKind::CheckThenRename
                ? std::vector<std::string>{temp + ": " + tolvane::MakeReservationContent(token)}
                : std::vector<std::string>{};
        EXPECT_EQ(reservations, expected);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "Cannot rename \"a.JPG\" to \"a.jpg\" in " + folder.path() +
                                       ":\nInput/output error. The file could not be given its "
                                       "name back and is now named \"" +
                                       temp + "\".");
    }
}

// A reservation of a wanted name that could not be taken away again holds exactly the line of
// the run's token, and of no other: the road's own fresh token when it was given none.
TEST_F(ShellRenameTest, AReservationLeftBehindHoldsTheRunsToken) {
    using Step = tolvane::RenameStep;
    const std::string given = "fedcba9876543210fedcba9876543210";
    for (const std::string& token : {given, std::string()}) {
        SCOPED_TRACE(token.empty() ? "a fresh token" : "the run's token");
        TempFolder folder;
        folder.write("a.txt");
        m_boxes.clear();
        m_method = tolvane::RoadKind::CheckThenRename;
        FolderFd fd(folder.path());
        ASSERT_GE(fd.get(), 0);
        tolvane::RenameRoad road(
            fd.get(), m_method,
            [](Step step, int, const std::string&) {
                return step == Step::RenameOverReservation || step == Step::RemoveReservation
                           ? std::make_error_code(std::errc::io_error)
                           : std::error_code();
            },
            tolvane::RoadRun{token, tolvane::FolderCase::Sensitive});
        tolvane::ShellRename op;
        op.pRoad = &road;
        op.strFolder = folder.cpath();
        op.strFrom = "a.txt";
        op.strTo = "b.txt";
        EXPECT_EQ(RenameAsked(op), EIO);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.txt", "b.txt"}));
        const std::string held = folder.read("b.txt");
        EXPECT_EQ(held, tolvane::MakeReservationContent(road.token()));
        EXPECT_TRUE(tolvane::IsReservationOf(held, road.token()));
        if (!token.empty()) {
            EXPECT_EQ(road.token(), token);
        }
        EXPECT_FALSE(tolvane::IsReservationOf(held, "0123456789abcdef0123456789abcdef"));
        ASSERT_EQ(m_boxes.size(), 1u);
    }
}

} // namespace
