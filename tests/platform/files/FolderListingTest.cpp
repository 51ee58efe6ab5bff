#include "platform/files/FolderListing.h"

#include "support/Files.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using tolvane::test::FillFolder;
using tolvane::test::ScopedWorkingFolder;
using tolvane::test::TempFolder;

namespace {

// The bits compared for the dot entries; other bits they may carry do not matter to that test.
constexpr DWORD kTestedBits =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

// Copies the names, so the result stays good after the listing is closed or opened again. The dots
// come with every listing, and leaving them out by default lets the tables name just the files
// they make.
std::vector<std::string> Names(const tolvane::FolderListing& listing, bool bWithDots = false) {
    std::vector<std::string> names;
    for (int i = 0; i < listing.GetCount(); ++i) {
        std::string name(listing.GetName(i));
        if (bWithDots || (name != "." && name != "..")) {
            names.push_back(name);
        }
    }
    return names;
}

// Looks through the listing from the front, and gives nullopt for a name that is not in it, so a
// test can tell a missing entry from one without attributes.
std::optional<tolvane::FolderEntry> Find(const tolvane::FolderListing& listing,
                                         const std::string& name) {
    for (int i = 0; i < listing.GetCount(); ++i) {
        if (listing.GetName(i) == name) {
            return listing.GetEntry(i);
        }
    }
    return std::nullopt;
}

class FolderListingTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    // Declared after the folder, and so destroyed before it.
    tolvane::FolderListing m_listing;
};

struct OrderCase {
    const char* title;
    std::vector<std::string> expected; // in the order the listing must give them
};

// Built on first use and then shared. Numbers compare by value and equal ones by bytes: in "a001",
// "a01", "a1", "a2", "a010" the first three are all 1 and fall back on '0' before '1', while 010
// is ten and goes last. 18446744073709551615 is the largest 64-bit number, so the names after it
// in its row would overflow a sort that read digits into an integer.
const std::vector<OrderCase>& OrderCases() {
    static const std::vector<OrderCase> cases = {
        {"numbers by value", {"IMG_1.jpg", "IMG_2.jpg", "IMG_10.jpg", "IMG_100.jpg"}},
        {"case ignored, ties by bytes", {"A.txt", "a.txt", "B.txt", "b.txt", "c.txt"}},
        {"leading zeros tie, then bytes", {"a001", "a01", "a1", "a2", "a010"}},
        {"a number sorts where its first digit would", {"a-1", "a.1", "a1", "a_1", "ab"}},
        {"numbers wider than 64 bits",
         {"x9", "x18446744073709551615", "x99999999999999999999", "x100000000000000000000"}},
        {"number then text",
         {"file", "file2", "file9z", "file10", "file10a", "file10B", "file10c"}},
        {"several numbers", {"v1.2.10", "v1.10.1", "v2.1", "v10.0"}},
        {"unicode ignoring case",
         {"apple", "zebra",
          "\xC3\x89"
          "clair",
          "\xC3\xA9"
          "clair",
          "\xCE\xA9mega", "\xCF\x89mega"}},
        {"bytes that are not UTF-8, intact", {"a", "b", "b\xFF", "\xC3\xA9", "\xC3(", "\xE9t\xE9"}},
        {"zero is zero however written", {"n0", "n00", "n000x", "n1"}},
    };
    return cases;
}

TEST_F(FolderListingTest, ListsInNaturalOrderIgnoringCase) {
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const OrderCase& c) {
        // A folder of its own for each row, so that the names of the rows before do not mix in.
        TempFolder folder(m_folder.path());
        // Written in reverse, so that the order cannot come from the order of creation.
        for (auto it = c.expected.rbegin(); it != c.expected.rend(); ++it) {
            folder.write(*it);
        }
        ASSERT_EQ(m_listing.Open(folder.cpath()), std::error_code());
        EXPECT_EQ(Names(m_listing), c.expected);
    };
    for (const OrderCase& c : OrderCases()) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
}

TEST_F(FolderListingTest, OrderAgreesWithNaturalCompareNoCase) {
    // All names of the order table and a few thousand generated ones in one folder: the
    // precomputed keys of the sort and the comparison function must tell the same order.
    std::vector<std::string> all;
    for (const OrderCase& c : OrderCases()) {
        all.insert(all.end(), c.expected.begin(), c.expected.end());
    }
    // A fixed seed: the same names on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Pieces that make trouble when joined: digits next to digits, as "0" and "10" making 010,
    // letters in both cases inside and outside ASCII, and a byte that is not UTF-8.
    const char* pieces[] = {"IMG_", "img_",     "0",        "00",   "1", "9", "10", "007", "a",
                            "B",    "\xC3\x84", "\xC3\xA4", "\xFF", " ", "-", ".",  "_",   "z"};
    for (int i = 0; i < 3000; ++i) {
        std::string name;
        int n = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < n; ++k) {
            name += pieces[random() % std::size(pieces)];
        }
        // Two "." pieces make "..", and neither dot name can be written as a file.
        if (name != "." && name != "..") {
            all.push_back(name);
        }
    }
    std::sort(all.begin(), all.end());
    // The same name drawn twice would still be one file, and the count below would not match.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (const std::string& name : all) {
        m_folder.write(name, "");
    }

    ASSERT_EQ(m_listing.Open(m_folder.cpath()), std::error_code());
    std::vector<std::string> listed = Names(m_listing, true);
    ASSERT_EQ(listed.size(), all.size() + 2);
    for (size_t i = 1; i < listed.size(); ++i) {
        // Strictly less: the names all differ and ties are broken by bytes, so no two may compare
        // equal. Checking neighbours is enough, as the order carries over from pair to pair.
        EXPECT_LT(tolvane::text::NaturalCompareNoCase(listed[i - 1], listed[i]), 0)
            << "\"" << listed[i - 1] << "\" before \"" << listed[i] << "\"";
    }
}

TEST_F(FolderListingTest, HandsOverWhileReadingAndListsTheSame) {
    // The run keeps its window painted through these calls while a large folder is read and
    // sorted. A folder of 20,000 is sorted in several blocks and merges, an odd one at the end.
    struct Case {
        int files;
        int minCalls;
    };
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](Case c) {
        TempFolder folder(m_folder.path());
        // The indexes run from 0 to files - 1, so the row with no files asks for 0 to -1 and makes
        // none.
        FillFolder(
            folder.path(), 0, c.files - 1, [](int i) { return "f" + std::to_string(i); },
            [](int) { return std::string(); });
        int calls = 0;
        ASSERT_EQ(m_listing.Open(folder.cpath(), [&] { ++calls; }), std::error_code());
        std::vector<std::string> withCalls = Names(m_listing, true);
        // A lower bound, because the exact number of calls depends on how the reading and sorting
        // are split up. Even an empty folder has to hand over once.
        EXPECT_GE(calls, c.minCalls);
        // The same folder without the callback: handing over must not change the result.
        ASSERT_EQ(m_listing.Open(folder.cpath()), std::error_code());
        EXPECT_EQ(withCalls, Names(m_listing, true));
        EXPECT_EQ(withCalls.size(), static_cast<size_t>(c.files) + 2);
        for (size_t i = 1; i < withCalls.size(); ++i) {
            // Both opens could agree on a wrong order, for example after a bad merge, so the order
            // itself is checked too.
            EXPECT_LT(tolvane::text::NaturalCompareNoCase(withCalls[i - 1], withCalls[i]), 0)
                << "\"" << withCalls[i - 1] << "\" before \"" << withCalls[i] << "\"";
        }
    };
    for (Case c : {Case{0, 1}, Case{20000, 10}}) {
        SCOPED_TRACE(c.files);
        checkRow(c);
    }
}

TEST_F(FolderListingTest, AttributesOfEachKindOfEntry) {
    struct Case {
        const char* name;
        // Makes the entry in the folder. It returns nothing, as the ASSERT_ macros inside need; a
        // failed one leaves this function alone, and the row's check then finds the entry missing
        // or wrong.
        std::function<void(TempFolder&)> make;
        DWORD expected; // exact, FILE_ATTRIBUTE_NORMAL when no other bit holds
    };
    // A link takes the attributes of what it leads to, and counts as a system entry when it leads
    // nowhere or round in a loop. Taking away write permission sets no bit, so the read-only file
    // is as normal as the plain one.
    const Case cases[] = {
        {"plain.txt", [](TempFolder& f) { f.write("plain.txt"); }, FILE_ATTRIBUTE_NORMAL},
        {"readonly.txt",
         [](TempFolder& f) {
             f.write("readonly.txt");
             ASSERT_EQ(chmod(f.file("readonly.txt").c_str(), 0444), 0);
         },
         FILE_ATTRIBUTE_NORMAL},
        {".hidden", [](TempFolder& f) { f.write(".hidden"); }, FILE_ATTRIBUTE_HIDDEN},
        {"dir", [](TempFolder& f) { f.mkdir("dir"); }, FILE_ATTRIBUTE_DIRECTORY},
        {".hiddendir", [](TempFolder& f) { f.mkdir(".hiddendir"); },
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY},
        {"link-to-file", [](TempFolder& f) { f.symlink("plain.txt", "link-to-file"); },
         FILE_ATTRIBUTE_NORMAL},
        {"link-to-dir", [](TempFolder& f) { f.symlink("dir", "link-to-dir"); },
         FILE_ATTRIBUTE_DIRECTORY},
        {"dangling", [](TempFolder& f) { f.symlink("nowhere", "dangling"); },
         FILE_ATTRIBUTE_SYSTEM},
        {"loop", [](TempFolder& f) { f.symlink("loop", "loop"); }, FILE_ATTRIBUTE_SYSTEM},
        {"fifo", [](TempFolder& f) { ASSERT_EQ(mkfifo(f.file("fifo").c_str(), 0644), 0); },
         FILE_ATTRIBUTE_SYSTEM},
        {"link-to-fifo", [](TempFolder& f) { f.symlink("fifo", "link-to-fifo"); },
         FILE_ATTRIBUTE_SYSTEM},
        {"socket",
         [](TempFolder& f) {
             int s = socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(s, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             std::string path = f.file("socket");
             // The path in a socket address is a short fixed array. The strict comparison leaves
             // room for the closing zero, which the copy below takes along.
             ASSERT_LT(path.size(), sizeof addr.sun_path);
             memcpy(addr.sun_path, path.c_str(), path.size() + 1);
             // Binding is what creates the entry in the folder; it stays there after the socket is
             // closed.
             EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
             close(s);
         },
         FILE_ATTRIBUTE_SYSTEM},
    };
    for (const Case& c : cases) {
        // All entries are made before the one open, so the links find their targets whatever the
        // order of the rows.
        c.make(m_folder);
    }
    ASSERT_EQ(m_listing.Open(m_folder.cpath()), std::error_code());
    ASSERT_EQ(m_listing.GetCount(), static_cast<int>(std::size(cases)) + 2);
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Case& c) {
        std::optional<tolvane::FolderEntry> pEntry = Find(m_listing, c.name);
        ASSERT_TRUE(pEntry.has_value());
        EXPECT_EQ(pEntry->dwFileAttributes, c.expected);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkDots = [&](const char* dots) {
        std::optional<tolvane::FolderEntry> pEntry = Find(m_listing, dots);
        ASSERT_TRUE(pEntry.has_value());
        EXPECT_EQ(pEntry->dwFileAttributes & kTestedBits,
                  FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    };
    for (const char* dots : {".", ".."}) {
        SCOPED_TRACE(dots);
        checkDots(dots);
    }
    // "." and ".." come first: nothing sorts before a name that is a prefix of all others.
    EXPECT_EQ(Names(m_listing, true)[0], ".");
    EXPECT_EQ(Names(m_listing, true)[1], "..");
}

TEST_F(FolderListingTest, OpenFailsOnWhatIsNoReadableFolder) {
    m_folder.write("file.txt");
    m_folder.symlink("loop", "loop");
    m_folder.symlink("nowhere", "dangling");
    m_folder.write("keep.txt");
    struct Case {
        const char* title;
        std::string path;
        std::errc why;
    };
    const Case cases[] = {
        {"missing folder", m_folder.file("missing"), std::errc::no_such_file_or_directory},
        {"a file", m_folder.file("file.txt"), std::errc::not_a_directory},
        {"a path through a file", m_folder.file("file.txt/sub"), std::errc::not_a_directory},
        {"a link loop", m_folder.file("loop"), std::errc::too_many_symbolic_link_levels},
        {"a dangling link", m_folder.file("dangling"), std::errc::no_such_file_or_directory},
    };
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Case& c) {
        // A listing that was open before must not linger after a failed open.
        ASSERT_EQ(m_listing.Open(m_folder.cpath()), std::error_code());
        EXPECT_GT(m_listing.GetCount(), 0);
        // Compared with a std::errc, the code matches by meaning, whether it is in the system or
        // the generic category.
        EXPECT_EQ(m_listing.Open(CString(c.path)), c.why);
        EXPECT_FALSE(m_listing.IsOpen());
        EXPECT_EQ(m_listing.GetCount(), 0);
        EXPECT_LT(m_listing.GetDirFd(), 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
}

TEST_F(FolderListingTest, OpenFailsOnFolderWithoutReadPermission) {
    // Root is not held back by the permission bits, so the open would succeed and the test would
    // fail for no fault of the listing.
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root, where a folder without read permission is still read";
    }
    m_folder.mkdir("locked");
    ASSERT_EQ(chmod(m_folder.file("locked").c_str(), 0), 0);
    EXPECT_EQ(m_listing.Open(CString(m_folder.file("locked"))), std::errc::permission_denied);
    EXPECT_FALSE(m_listing.IsOpen());
}

TEST_F(FolderListingTest, PathForms) {
    m_folder.write("b.txt");
    m_folder.write("a.txt");
    const std::vector<std::string> expected = {"a.txt", "b.txt"};

    ASSERT_EQ(m_listing.Open(m_folder.cpath() + "/"), std::error_code());
    EXPECT_EQ(Names(m_listing), expected);
    ASSERT_EQ(m_listing.Open(m_folder.cpath() + "//"), std::error_code());
    EXPECT_EQ(Names(m_listing), expected);

    // The paths below are relative, so they need the process to stand in the folder; the guard
    // does that for the rest of the test.
    ScopedWorkingFolder inside(m_folder.path());
    ASSERT_TRUE(inside.ok());
    ASSERT_EQ(m_listing.Open(CString("")), std::error_code());
    EXPECT_EQ(Names(m_listing), expected);
    ASSERT_EQ(m_listing.Open(CString("./")), std::error_code());
    EXPECT_EQ(Names(m_listing), expected);
}

TEST_F(FolderListingTest, TakenWholeAndKeepsTheFolderOpen) {
    TempFolder outer(m_folder.path());
    std::string inner = outer.file("photos");
    ASSERT_EQ(mkdir(inner.c_str(), 0755), 0);
    for (const char* name : {"IMG_1.jpg", "IMG_2.jpg"}) {
        int fd = open((inner + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << name;
        close(fd);
    }
    ASSERT_EQ(m_listing.Open(CString(inner)), std::error_code());
    ASSERT_TRUE(m_listing.IsOpen());
    const std::vector<std::string> expected = {"IMG_1.jpg", "IMG_2.jpg"};

    // Changes after the open do not reach the listing.
    ASSERT_EQ(unlink((inner + "/IMG_1.jpg").c_str()), 0);
    // Made after the open: it must be missing from the listing, yet it can be found through the
    // descriptor later on.
    int fd = open((inner + "/IMG_3.jpg").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    // IMG_1.jpg is still listed though it is gone, and IMG_3.jpg is not: the names are those of
    // the moment of the open.
    EXPECT_EQ(Names(m_listing), expected);

    // The descriptor still names the folder after the folder has moved.
    ASSERT_EQ(rename(inner.c_str(), outer.file("moved").c_str()), 0);
    struct stat st;
    // The old path no longer leads anywhere, so finding the new file proves that the descriptor
    // follows the folder and not its path.
    EXPECT_EQ(fstatat(m_listing.GetDirFd(), "IMG_3.jpg", &st, AT_SYMLINK_NOFOLLOW), 0);

    // Kept before Close(), since a closed listing no longer gives the number out.
    int dirFd = m_listing.GetDirFd();
    m_listing.Close();
    EXPECT_FALSE(m_listing.IsOpen());
    EXPECT_EQ(m_listing.GetCount(), 0);
    // Asking for the flags of a closed descriptor fails with -1. Nothing may open a file between
    // Close() and this line, or the number could be in use again.
    EXPECT_EQ(fcntl(dirFd, F_GETFD), -1) << "the folder's descriptor stays open after Close()";
}

TEST_F(FolderListingTest, ForEachEntryVisitsTheEntriesOfTheListing) {
    for (const char* name : {"IMG_10.JPG", "IMG_2.JPG", "img_1.jpg", ".hidden", "b", "A"}) {
        m_folder.write(name);
    }
    m_folder.mkdir("dir");
    m_folder.symlink("nowhere", "dangling");
    std::vector<std::pair<std::string, DWORD>> listed;
    ASSERT_EQ(m_listing.Open(m_folder.cpath()), std::error_code());
    for (int i = 0; i < m_listing.GetCount(); ++i) {
        listed.emplace_back(m_listing.GetEntry(i).cFileName.str(),
                            m_listing.GetEntry(i).dwFileAttributes);
    }
    std::vector<std::pair<std::string, DWORD>> visited;
    ASSERT_EQ(tolvane::FolderListing::ForEachEntry(m_folder.cpath(),
                                                   [&](const tolvane::FolderEntry& entry) {
                                                       visited.emplace_back(entry.cFileName.str(),
                                                                            entry.dwFileAttributes);
                                                   }),
              std::error_code());
    // The visits need not come in the order of the listing, so both lists are sorted and compared
    // as sets of entries.
    std::sort(listed.begin(), listed.end());
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, listed);
    EXPECT_EQ(visited.size(), 10u); // eight entries and the dots

    // Each entry's inode number as the folder lists it, kept beside its name (the dots left
    // out: some file systems list another number for them than stat gives).
    for (int i = 0; i < m_listing.GetCount(); ++i) {
        const std::string name(m_listing.GetName(i));
        if (tolvane::IsDotName(name)) {
            continue;
        }
        SCOPED_TRACE(name);
        struct stat st;
        // The link itself is looked at and not its target: "dangling" has no target, and following
        // it would fail.
        ASSERT_EQ(::fstatat(m_listing.GetDirFd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0);
        EXPECT_EQ(m_listing.GetInode(i), static_cast<unsigned long long>(st.st_ino));
        EXPECT_EQ(m_listing.GetEntry(i).nInode, m_listing.GetInode(i));
    }

    // Shared by the two failing calls below: neither a missing folder nor a file may lead to a
    // single visit.
    int nVisits = 0;
    EXPECT_EQ(tolvane::FolderListing::ForEachEntry(CString(m_folder.file("no such folder")),
                                                   [&](const tolvane::FolderEntry&) { ++nVisits; }),
              std::errc::no_such_file_or_directory);
    EXPECT_EQ(tolvane::FolderListing::ForEachEntry(CString(m_folder.file("b")),
                                                   [&](const tolvane::FolderEntry&) { ++nVisits; }),
              std::errc::not_a_directory);
    EXPECT_EQ(nVisits, 0);
}

TEST_F(FolderListingTest, DotEntries) {
    const std::pair<const char*, bool> cases[] = {
        {".", true},   {"..", true}, {"...", false}, {".a", false},
        {"a.", false}, {"a", false}, {"", false},    {"..a", false},
    };
    for (const auto& [name, expected] : cases) {
        // The entry is given as a normal file, not as the hidden folder that a listing reports for
        // the dots, so the answer has to come from the name alone.
        EXPECT_EQ(tolvane::IsDotEntry(tolvane::FolderEntry{CString(name), FILE_ATTRIBUTE_NORMAL}),
                  expected)
            << "\"" << name << "\"";
    }
}

TEST_F(FolderListingTest, EmptyFolderHoldsOnlyTheDots) {
    ASSERT_EQ(m_listing.Open(m_folder.cpath()), std::error_code());
    EXPECT_EQ(Names(m_listing, true), (std::vector<std::string>{".", ".."}));
}

} // namespace
