// The listing of one folder on Win32: every entry with the attributes Windows keeps, names
// exactly as stored, in natural order, also past MAX_PATH.
#include "platform/files/windows/FolderEntries.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>

using tolvane::FoundEntry;
using tolvane::test::ScratchFolder;

namespace {

constexpr std::uint32_t kTestedBits =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

std::map<std::string, std::uint32_t> TestedBitsByName(const std::vector<FoundEntry>& entries) {
    std::map<std::string, std::uint32_t> out;
    for (const FoundEntry& entry : entries) {
        out[entry.name] = entry.attributes & kTestedBits;
    }
    return out;
}

std::vector<std::string> NamesOf(const std::vector<FoundEntry>& entries) {
    std::vector<std::string> names;
    for (const FoundEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

class FolderEntriesTest : public testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(FolderEntriesTest, AttributesOfEachKindOfEntry) {
    struct Row {
        const char* name;
        bool bFolder;
        DWORD set; // attributes given to it after it is made (0: none)
        std::uint32_t expected;
    };
    const Row rows[] = {
        {"plain.jpg", false, 0, 0},
        {"hidden.jpg", false, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
        {"system.jpg", false, FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_SYSTEM},
        {"both.jpg", false, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        // Read-only is no reason to leave a file out.
        {"readonly.jpg", false, FILE_ATTRIBUTE_READONLY, 0},
        // On Windows a leading dot hides nothing.
        {".profile", false, 0, 0},
        {"sub", true, 0, FILE_ATTRIBUTE_DIRECTORY},
        {"hiddensub", true, FILE_ATTRIBUTE_HIDDEN,
         FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(row.bFolder ? folder.MakeFolder(row.name) : folder.Write(row.name, row.name))
            << row.name;
        if (row.set != 0) {
            ASSERT_TRUE(folder.SetAttributes(row.name, row.set)) << row.name;
        }
    }
    tolvane::Expected<std::vector<FoundEntry>> entries = tolvane::ListFolder(folder.Path());
    ASSERT_TRUE(entries) << entries.error().Words();
    const auto bits = TestedBitsByName(*entries);
    EXPECT_EQ(bits.size(), std::size(rows) + 2); // and "." and ".."
    for (const Row& row : rows) {
        ASSERT_TRUE(bits.count(row.name)) << row.name;
        EXPECT_EQ(bits.at(row.name), row.expected) << row.name;
    }
    EXPECT_EQ(bits.at("."), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(bits.at(".."), FILE_ATTRIBUTE_DIRECTORY);
    for (const FoundEntry& entry : *entries) {
        if (entry.name == "readonly.jpg") {
            EXPECT_TRUE(entry.attributes & FILE_ATTRIBUTE_READONLY);
        }
    }
}

TEST_F(FolderEntriesTest, NaturalOrderIgnoringCase) {
    for (const char* name : {"IMG_10.jpg", "img_2.jpg", "IMG_1.jpg", "b.jpg", "A.jpg"}) {
        ASSERT_TRUE(folder.Write(name, name));
    }
    tolvane::Expected<std::vector<FoundEntry>> entries = tolvane::ListFolder(folder.Path());
    ASSERT_TRUE(entries) << entries.error().Words();
    EXPECT_EQ(NamesOf(*entries), (std::vector<std::string>{".", "..", "A.jpg", "b.jpg", "IMG_1.jpg",
                                                           "img_2.jpg", "IMG_10.jpg"}));
}

// The names as ForEachFolderEntry gives them, "." and ".." left out, sorted by their bytes.
std::vector<std::string> VisitedNames(const std::string& path) {
    std::vector<std::string> listed;
    tolvane::Status status = tolvane::ForEachFolderEntry(path, [&](FoundEntry&& entry) {
        if (entry.name != "." && entry.name != "..") {
            listed.push_back(entry.name);
        }
    });
    EXPECT_FALSE(status) << status.Words();
    std::sort(listed.begin(), listed.end());
    return listed;
}

TEST_F(FolderEntriesTest, NamesComeAsStored) {
    const std::vector<std::string> names = {"caf\xC3\xA9.jpg", "\xF0\x9F\x98\x80.png",
                                            "with space and ;,.tar.gz", "\xE2\x84\xAA.JPG"};
    for (const std::string& name : names) {
        ASSERT_TRUE(folder.Write(name, name)) << name;
    }
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> listed = VisitedNames(folder.Path());
    EXPECT_EQ(listed, expected);
    // And each name the listing gave opens that very file.
    for (const std::string& name : listed) {
        EXPECT_EQ(folder.Read(name), name);
    }
}

TEST_F(FolderEntriesTest, NamesWithUnpairedSurrogates) {
    if (!folder.HoldsUnpairedSurrogates()) {
        GTEST_SKIP() << "this system cannot hold a name with an unpaired surrogate";
    }
    const std::vector<std::string> names = {"lone-\xED\xA0\x80.txt", "lone-\xED\xB8\x80-low.txt"};
    for (const std::string& name : names) {
        ASSERT_TRUE(folder.Write(name, name)) << name;
    }
    const std::vector<std::string> listed = VisitedNames(folder.Path());
    EXPECT_EQ(listed, names);
    for (const std::string& name : listed) {
        EXPECT_EQ(folder.Read(name), name);
    }
}

TEST_F(FolderEntriesTest, PathFormsOfOneFolder) {
    ASSERT_TRUE(folder.Write("a.jpg", "a"));
    for (const std::string& path : {folder.Path(), folder.Path() + "\\"}) {
        tolvane::Expected<std::vector<FoundEntry>> entries = tolvane::ListFolder(path);
        ASSERT_TRUE(entries) << path << ": " << entries.error().Words();
        EXPECT_EQ(NamesOf(*entries), (std::vector<std::string>{".", "..", "a.jpg"})) << path;
    }
}

TEST_F(FolderEntriesTest, AFolderPastMaxPath) {
    std::string relative;
    for (int i = 0; i < 12; ++i) {
        relative +=
            (i ? "\\" : "") + std::string("a-folder-whose-name-is-long-") + std::to_string(i);
        ASSERT_TRUE(folder.MakeFolder(relative)) << relative;
    }
    ASSERT_GT((folder / relative).size(), 260u);
    ASSERT_TRUE(folder.Write(relative + "\\deep.jpg", "deep"));
    tolvane::Expected<std::vector<FoundEntry>> entries = tolvane::ListFolder(folder / relative);
    ASSERT_TRUE(entries) << entries.error().Words();
    EXPECT_EQ(NamesOf(*entries), (std::vector<std::string>{".", "..", "deep.jpg"}));
}

TEST_F(FolderEntriesTest, DriveRootHasNoDotEntries) {
    tolvane::Expected<std::vector<FoundEntry>> entries = tolvane::ListFolder("C:\\");
    ASSERT_TRUE(entries) << entries.error().Words();
    const std::vector<std::string> names = NamesOf(*entries);
    EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), ".."), 0);
    // Wine's drive C: and Windows' alike hold the system's folder.
    EXPECT_NE(std::find_if(names.begin(), names.end(),
                           [](std::string name) {
                               std::transform(name.begin(), name.end(), name.begin(), [](char c) {
                                   return c >= 'A' && c <= 'Z' ? c + 32 : c;
                               });
                               return name == "windows";
                           }),
              names.end());
}

TEST_F(FolderEntriesTest, WhatIsNoFolderToRead) {
    ASSERT_TRUE(folder.Write("file.jpg", "x"));
    struct Row {
        std::string path;
        std::errc expected;
    };
    const Row rows[] = {
        {folder / "missing", std::errc::no_such_file_or_directory},
        {folder / "missing\\deeper", std::errc::no_such_file_or_directory},
        {"relative\\folder", std::errc::invalid_argument},
    };
    for (const Row& row : rows) {
        tolvane::Expected<std::vector<FoundEntry>> entries = tolvane::ListFolder(row.path);
        ASSERT_FALSE(entries) << row.path;
        EXPECT_EQ(entries.error().code, row.expected)
            << row.path << ": " << entries.error().Words();
        EXPECT_NE(entries.error().Words().find(row.path), std::string::npos)
            << entries.error().Words();
    }
    // A file is not a folder: Windows finds nothing under it.
    tolvane::Expected<std::vector<FoundEntry>> entries = tolvane::ListFolder(folder / "file.jpg");
    ASSERT_FALSE(entries);
}

} // namespace
