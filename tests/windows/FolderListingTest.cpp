// The listing of one folder as the run reads it, on real folders of Wine's drive C:: every
// entry with the attributes the entry test reads, in natural order, "." and ".." first, also past
// MAX_PATH; the same entries one at a time; the folder held open while listed.
#include "platform/files/FolderListing.h"
#include "platform/files/FolderReader.h"

#include "EntryMaker.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

using test::ScratchFolder;

// Windows' FILE_ATTRIBUTE_ARCHIVE, which platform/Types.h leaves out: nothing above reads it.
constexpr unsigned long kArchive = 0x20;

std::vector<std::string> Names(const FolderListing& listing) {
    std::vector<std::string> names;
    for (int i = 0; i < listing.GetCount(); ++i) {
        names.emplace_back(listing.GetName(i));
    }
    return names;
}

std::vector<std::pair<std::string, DWORD>> Entries(const FolderListing& listing) {
    std::vector<std::pair<std::string, DWORD>> entries;
    for (int i = 0; i < listing.GetCount(); ++i) {
        const FolderEntry entry = listing.GetEntry(i);
        entries.emplace_back(entry.cFileName.str(), entry.dwFileAttributes);
    }
    return entries;
}

// What each file holds: its own name, so that a name the listing gives is seen to open it.
void ExpectEveryFileHoldsItsName(const ScratchFolder& folder, const FolderListing& listing,
                                 const std::string& relative = {}) {
    for (int i = 0; i < listing.GetCount(); ++i) {
        const FolderEntry entry = listing.GetEntry(i);
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            const std::string name = entry.cFileName.str();
            EXPECT_EQ(folder.Read(relative.empty() ? name : relative + "\\" + name), name);
        }
    }
}

TEST(FolderListingTest, EveryEntryInNaturalOrderWithWhatTheEntryTestReads) {
    ScratchFolder folder;
    struct Row {
        const char* name;
        bool bFolder;
        unsigned long set; // attributes given to it once made, 0 for none
        DWORD expected;    // exactly what the listing gives
    };
    // In the order the listing must give them; made in reverse, so that the order cannot come
    // from the order of making.
    const Row rows[] = {
        {".profile", false, 0, FILE_ATTRIBUTE_NORMAL}, // a leading dot hides nothing here
        {"a-folder", true, 0, FILE_ATTRIBUTE_DIRECTORY},
        {"b-hidden-folder", true, FILE_ATTRIBUTE_HIDDEN,
         FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {"both.jpg", false, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {"caf\xC3\xA9.jpg", false, 0, FILE_ATTRIBUTE_NORMAL},
        {"desktop.ini", false, FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_SYSTEM},
        {"IMG_1.jpg", false, 0, FILE_ATTRIBUTE_NORMAL},
        {"img_2.jpg", false, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
        {"IMG_10.jpg", false, kArchive, FILE_ATTRIBUTE_NORMAL},
        {"IMG_100.jpg", false, FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_NORMAL},
        {"v1.2.10", false, 0, FILE_ATTRIBUTE_NORMAL},
        {"v1.10.1", false, 0, FILE_ATTRIBUTE_NORMAL},
        {"x18446744073709551615", false, 0, FILE_ATTRIBUTE_NORMAL},
        {"x100000000000000000000", false, 0, FILE_ATTRIBUTE_NORMAL},
        {"\xCE\xA9mega", false, 0, FILE_ATTRIBUTE_NORMAL},
        {"\xF0\x9F\x98\x80.png", false, 0, FILE_ATTRIBUTE_NORMAL},
    };
    for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) {
        ASSERT_TRUE(it->bFolder ? folder.MakeFolder(it->name) : folder.Write(it->name, it->name))
            << it->name;
        if (it->set != 0) {
            ASSERT_TRUE(folder.SetAttributes(it->name, it->set)) << it->name;
        }
    }
    FolderListing listing;
    ASSERT_EQ(listing.Open(CString(folder.Path())), std::error_code());
    std::vector<std::pair<std::string, DWORD>> expected = {{".", FILE_ATTRIBUTE_DIRECTORY},
                                                           {"..", FILE_ATTRIBUTE_DIRECTORY}};
    for (const Row& row : rows) {
        expected.emplace_back(row.name, row.expected);
    }
    EXPECT_EQ(Entries(listing), expected);
    // The listing of Windows gives no file id: a run takes identities by name.
    for (int i = 0; i < listing.GetCount(); ++i) {
        EXPECT_EQ(listing.GetInode(i), 0u) << listing.GetName(i);
    }
    ExpectEveryFileHoldsItsName(folder, listing);
    // The folder itself is as it was: listing it changed nothing.
    std::vector<std::string> made;
    for (const Row& row : rows) {
        made.emplace_back(row.name);
    }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(folder.Names(), made);
}

TEST(FolderListingTest, LinksCountAsWhatTheyLeadTo) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Write("plain.jpg", "plain.jpg"));
    ASSERT_TRUE(folder.MakeFolder("sub"));
    struct Row {
        const char* name;
        const char* target;
        bool bToFolder;
        DWORD expected;
    };
    const Row rows[] = {
        {"link-to-file.jpg", "plain.jpg", false, FILE_ATTRIBUTE_NORMAL},
        {"link-to-folder", "sub", true, FILE_ATTRIBUTE_DIRECTORY},
        {"link-to-nothing.jpg", "nowhere.jpg", false, FILE_ATTRIBUTE_SYSTEM},
        {"folder-link-to-nothing", "nowhere", true, FILE_ATTRIBUTE_SYSTEM},
    };
    for (const Row& row : rows) {
        const unsigned long nError =
            test::MakeSymbolicLink(folder / row.name, row.target, row.bToFolder);
        if (nError != 0) {
            GTEST_SKIP() << "this system makes no symbolic link (error " << nError << ")";
        }
    }
    FolderListing listing;
    ASSERT_EQ(listing.Open(CString(folder.Path())), std::error_code());
    std::vector<std::pair<std::string, DWORD>> expected = {
        {".", FILE_ATTRIBUTE_DIRECTORY},
        {"..", FILE_ATTRIBUTE_DIRECTORY},
        {"folder-link-to-nothing", FILE_ATTRIBUTE_SYSTEM},
        {"link-to-file.jpg", FILE_ATTRIBUTE_NORMAL},
        {"link-to-folder", FILE_ATTRIBUTE_DIRECTORY},
        {"link-to-nothing.jpg", FILE_ATTRIBUTE_SYSTEM},
        {"plain.jpg", FILE_ATTRIBUTE_NORMAL},
        {"sub", FILE_ATTRIBUTE_DIRECTORY},
    };
    EXPECT_EQ(Entries(listing), expected);
    // Through the link, the file it leads to.
    EXPECT_EQ(folder.Read("link-to-file.jpg"), "plain.jpg");
    EXPECT_EQ(folder.Read("plain.jpg"), "plain.jpg");
}

TEST(FolderListingTest, AFolderPastMaxPath) {
    ScratchFolder folder;
    std::string relative;
    for (int i = 0; i < 12; ++i) {
        relative +=
            (i ? "\\" : "") + std::string("a-folder-whose-name-is-long-") + std::to_string(i);
        ASSERT_TRUE(folder.MakeFolder(relative)) << relative;
    }
    ASSERT_GT((folder / relative).size(), 260u);
    for (const char* name : {"IMG_10.jpg", "IMG_9.jpg", "deeper"}) {
        ASSERT_TRUE(std::string(name) == "deeper" ? folder.MakeFolder(relative + "\\" + name)
                                                  : folder.Write(relative + "\\" + name, name));
    }
    FolderListing listing;
    const std::error_code error = listing.Open(CString(folder / relative));
    if (error == std::errc::value_too_large && test::RunsUnderWine()) {
        // The folder is read by the path of its open handle, which Wine's
        // GetFinalPathNameByHandleW does not tell past MAX_PATH (ERROR_MORE_DATA); Windows does.
        // FolderEntriesTest.AFolderPastMaxPath reads such a folder by the path it is given.
        GTEST_SKIP() << "Wine cannot tell the path of an open folder past MAX_PATH";
    }
    ASSERT_EQ(error, std::error_code());
    EXPECT_EQ(Entries(listing), (std::vector<std::pair<std::string, DWORD>>{
                                    {".", FILE_ATTRIBUTE_DIRECTORY},
                                    {"..", FILE_ATTRIBUTE_DIRECTORY},
                                    {"deeper", FILE_ATTRIBUTE_DIRECTORY},
                                    {"IMG_9.jpg", FILE_ATTRIBUTE_NORMAL},
                                    {"IMG_10.jpg", FILE_ATTRIBUTE_NORMAL},
                                }));
    ExpectEveryFileHoldsItsName(folder, listing, relative);
}

TEST(FolderListingTest, NamesWithUnpairedSurrogates) {
    ScratchFolder folder;
    if (!folder.HoldsUnpairedSurrogates()) {
        GTEST_SKIP() << "this system cannot hold a name with an unpaired surrogate";
    }
    const std::vector<std::string> names = {"lone-\xED\xA0\x80.txt", "lone-\xED\xB8\x80-low.txt"};
    for (const std::string& name : names) {
        ASSERT_TRUE(folder.Write(name, name)) << name;
    }
    FolderListing listing;
    ASSERT_EQ(listing.Open(CString(folder.Path())), std::error_code());
    EXPECT_EQ(Names(listing), (std::vector<std::string>{".", "..", names[0], names[1]}));
    ExpectEveryFileHoldsItsName(folder, listing);
}

TEST(FolderListingTest, ForEachEntryGivesTheEntriesOfTheListing) {
    ScratchFolder folder;
    for (const char* name : {"IMG_10.JPG", "IMG_2.JPG", "b", "A"}) {
        ASSERT_TRUE(folder.Write(name, name));
    }
    ASSERT_TRUE(folder.Write("hidden", "hidden"));
    ASSERT_TRUE(folder.SetAttributes("hidden", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(folder.MakeFolder("dir"));
    FolderListing listing;
    ASSERT_EQ(listing.Open(CString(folder.Path())), std::error_code());
    std::vector<std::pair<std::string, DWORD>> listed = Entries(listing);
    std::vector<std::pair<std::string, DWORD>> visited;
    int nVisits = 0;
    ASSERT_EQ(FolderListing::ForEachEntry(CString(folder.Path()),
                                          [&](const FolderEntry& entry) {
                                              ++nVisits;
                                              visited.emplace_back(entry.cFileName.str(),
                                                                   entry.dwFileAttributes);
                                              EXPECT_EQ(entry.nInode, 0u);
                                          }),
              std::error_code());
    EXPECT_EQ(nVisits, 8); // six entries and the dots
    EXPECT_EQ(listing.GetCount(), 8);
    std::sort(listed.begin(), listed.end());
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, listed);
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"A", "IMG_10.JPG", "IMG_2.JPG", "b", "dir", "hidden"}));
    ExpectEveryFileHoldsItsName(folder, listing);

    nVisits = 0;
    EXPECT_EQ(FolderListing::ForEachEntry(CString(folder / "no such folder"),
                                          [&](const FolderEntry&) { ++nVisits; }),
              std::errc::no_such_file_or_directory);
    EXPECT_EQ(
        FolderListing::ForEachEntry(CString(folder / "b"), [&](const FolderEntry&) { ++nVisits; }),
        std::errc::not_a_directory);
    EXPECT_EQ(nVisits, 0);
}

TEST(FolderListingTest, OpenFailsOnWhatIsNoFolder) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Write("file.txt", "file.txt"));
    struct Row {
        const char* title;
        std::string path;
        std::errc why;
    };
    const Row rows[] = {
        {"missing folder", folder / "missing", std::errc::no_such_file_or_directory},
        {"missing on the way", folder / "missing\\deeper", std::errc::no_such_file_or_directory},
        {"a file", folder / "file.txt", std::errc::not_a_directory},
    };
    FolderListing listing;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        // A listing that was open before must not linger after a failed open.
        ASSERT_EQ(listing.Open(CString(folder.Path())), std::error_code());
        EXPECT_GT(listing.GetCount(), 0);
        EXPECT_EQ(listing.Open(CString(row.path)), row.why);
        EXPECT_FALSE(listing.IsOpen());
        EXPECT_EQ(listing.GetCount(), 0);
        EXPECT_LT(listing.GetDirFd(), 0);
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"file.txt"}));
    EXPECT_EQ(folder.Read("file.txt"), "file.txt");
}

TEST(FolderListingTest, TakenWholeWithTheFolderHeldOpen) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.MakeFolder("Trip"));
    ASSERT_TRUE(folder.Write("Trip\\IMG_1.jpg", "IMG_1.jpg"));
    ASSERT_TRUE(folder.Write("Trip\\IMG_2.jpg", "IMG_2.jpg"));
    FolderListing listing;
    for (const std::string& typed : {folder / "Trip", folder / "Trip\\"}) {
        ASSERT_EQ(listing.Open(CString(typed)), std::error_code()) << typed;
        EXPECT_EQ(Names(listing), (std::vector<std::string>{".", "..", "IMG_1.jpg", "IMG_2.jpg"}));
    }
    ASSERT_TRUE(listing.IsOpen());
    // Changes after the open do not reach the listing.
    ASSERT_TRUE(folder.Remove("Trip\\IMG_1.jpg"));
    ASSERT_TRUE(folder.Write("Trip\\IMG_3.jpg", "IMG_3.jpg"));
    EXPECT_EQ(Names(listing), (std::vector<std::string>{".", "..", "IMG_1.jpg", "IMG_2.jpg"}));
    // While the listing holds it, the folder cannot be moved from under the run...
    EXPECT_FALSE(test::MoveEntry(folder / "Trip", folder / "Moved"));
    listing.Close();
    EXPECT_FALSE(listing.IsOpen());
    EXPECT_EQ(listing.GetCount(), 0);
    // ...and once closed it can.
    EXPECT_TRUE(test::MoveEntry(folder / "Trip", folder / "Moved"));
    EXPECT_EQ(folder.Names("Moved"), (std::vector<std::string>{"IMG_2.jpg", "IMG_3.jpg"}));
    EXPECT_EQ(folder.Read("Moved\\IMG_2.jpg"), "IMG_2.jpg");
    EXPECT_EQ(folder.Read("Moved\\IMG_3.jpg"), "IMG_3.jpg");
}

TEST(FolderListingTest, HandsOverWhileReadingAndListsTheSame) {
    // Enough entries for several calls while reading and sorting, written in reverse.
    ScratchFolder folder;
    constexpr int kFiles = 3000;
    for (int i = kFiles - 1; i >= 0; --i) {
        ASSERT_TRUE(folder.Write("f" + std::to_string(i), ""));
    }
    FolderListing listing;
    int nCalls = 0;
    ASSERT_EQ(listing.Open(CString(folder.Path()), [&] { ++nCalls; }), std::error_code());
    EXPECT_GE(nCalls, 2);
    std::vector<std::string> expected = {".", ".."};
    for (int i = 0; i < kFiles; ++i) {
        expected.push_back("f" + std::to_string(i));
    }
    EXPECT_EQ(Names(listing), expected);
    EXPECT_EQ(folder.Names().size(), static_cast<size_t>(kFiles));
}

TEST(FolderListingTest, EachReaderReadsTheOpenFolderFromItsFirstEntry) {
    ScratchFolder folder;
    for (const char* name : {"b.jpg", "a.jpg"}) {
        ASSERT_TRUE(folder.Write(name, name));
    }
    Expected<UniqueFd> fd = OpenFolder(folder.Path().c_str());
    ASSERT_TRUE(fd) << fd.error().Words();
    const auto readAll = [&](int dirFd) {
        std::vector<std::pair<std::string, DWORD>> read;
        FolderReader reader(dirFd);
        while (const char* pszName = reader.Next()) {
            read.emplace_back(pszName, reader.Attributes());
            EXPECT_EQ(reader.Inode(), 0u);
        }
        EXPECT_EQ(reader.Next(), nullptr); // and stays at the end
        EXPECT_EQ(reader.Error(), std::error_code());
        std::sort(read.begin(), read.end());
        return read;
    };
    const std::vector<std::pair<std::string, DWORD>> expected = {
        {".", FILE_ATTRIBUTE_DIRECTORY},
        {"..", FILE_ATTRIBUTE_DIRECTORY},
        {"a.jpg", FILE_ATTRIBUTE_NORMAL},
        {"b.jpg", FILE_ATTRIBUTE_NORMAL},
    };
    EXPECT_EQ(readAll(fd->get()), expected);
    // A second reader of the same descriptor starts again, and the descriptor stays open.
    ASSERT_TRUE(folder.Write("c.jpg", "c.jpg"));
    std::vector<std::pair<std::string, DWORD>> more = expected;
    more.emplace_back("c.jpg", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readAll(fd->get()), more);

    // No open folder: nothing read, and the reason from the start.
    FolderReader closed(-1);
    EXPECT_EQ(closed.Error(), std::errc::bad_file_descriptor);
    EXPECT_EQ(closed.Next(), nullptr);
    EXPECT_EQ(closed.Error(), std::errc::bad_file_descriptor);
}

TEST(FolderListingTest, ADrivesRootHasNoDots) {
    FolderListing listing;
    ASSERT_EQ(listing.Open(CString("C:\\")), std::error_code());
    const std::vector<std::string> names = Names(listing);
    EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), ".."), 0);
    // Wine's drive C: and Windows' alike hold the system's folder.
    bool bWindows = false;
    for (int i = 0; i < listing.GetCount(); ++i) {
        if (CString(listing.GetName(i)).CompareNoCase(CString("windows")) == 0) {
            bWindows = true;
            EXPECT_EQ(listing.GetAttributes(i) & FILE_ATTRIBUTE_DIRECTORY,
                      FILE_ATTRIBUTE_DIRECTORY);
        }
    }
    EXPECT_TRUE(bWindows);
}

} // namespace
} // namespace tolvane
