// The order in which a run renames its files: each after the file of the run that holds the
// name it wants, otherwise in the listing's order, worked out from a table of names in one pass.
#include "engine/RenamePass.h"
#include "platform/files/FolderListing.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using tolvane::test::TempFolder;

namespace {

constexpr std::uint32_t N = UINT32_MAX; // nobody of the run holds the wanted name

TEST(FreeingOrderTest, EachFileComesAfterTheHolderOfItsName) {
    struct Case {
        const char* title;
        std::vector<std::uint32_t> holder;
        std::vector<std::uint32_t> order;
        size_t nCycles;
    };
    const Case cases[] = {
        {"nobody holds anything", {N, N, N}, {0, 1, 2}, 0},
        {"a shift up: each holds the next one's name", {1, 2, N}, {2, 1, 0}, 0},
        {"a shift down: already in order", {N, 0, 1}, {0, 1, 2}, 0},
        {"two chains", {1, N, 3, N}, {1, 0, 3, 2}, 0},
        {"many want one holder's name: the first of them first", {2, 2, N}, {2, 0, 1}, 0},
        {"a chain joining another in its middle", {1, 2, N, 1}, {2, 1, 0, 3}, 0},
        {"a circle of two is broken at one file", {1, 0}, {1, 0}, 1},
        {"a circle of three with a tail", {1, 2, 0, 0}, {2, 1, 0, 3}, 1},
        {"nothing", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        size_t nCycles = 99;
        EXPECT_EQ(tolvane::FreeingOrder(c.holder, &nCycles), c.order);
        EXPECT_EQ(nCycles, c.nCycles);
    }
}

// Whatever the holders, every file comes exactly once, and after its holder unless a circle
// had to be broken there.
TEST(FreeingOrderTest, EveryFileOnceAndAfterItsHolderOnRandomTables) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const size_t n = 1 + random() % 40;
        std::vector<std::uint32_t> holder(n, N);
        for (size_t p = 0; p < n; ++p) {
            const std::uint32_t h = static_cast<std::uint32_t>(random() % (n + 2));
            holder[p] = h < n && h != p ? h : N;
        }
        size_t nCycles = 0;
        const std::vector<std::uint32_t> order = tolvane::FreeingOrder(holder, &nCycles);
        ASSERT_EQ(order.size(), n);
        std::vector<size_t> at(n, n);
        for (size_t k = 0; k < n; ++k) {
            ASSERT_LT(order[k], n);
            ASSERT_EQ(at[order[k]], n) << "file " << order[k] << " twice";
            at[order[k]] = k;
        }
        size_t nBefore = 0; // files renamed before their holder
        for (size_t p = 0; p < n; ++p) {
            nBefore += holder[p] != N && at[holder[p]] > at[p] ? 1 : 0;
        }
        EXPECT_EQ(nBefore, nCycles) << "one file a circle, and no other out of order";
    }
}

struct Visit {
    std::string from;
    std::string to;
    int nNumber;
    bool operator==(const Visit&) const = default;
};

void PrintTo(const Visit& v, std::ostream* pOut) {
    *pOut << v.from << ">" << v.to << "#" << v.nNumber;
}

std::vector<Visit> Walk(const std::string& folder, const tolvane::RunOptions& options, int nCount,
                        tolvane::FolderCase folderCase, int* pnSteps = nullptr,
                        tolvane::WalkEnd* pEnd = nullptr) {
    tolvane::FolderListing listing;
    EXPECT_EQ(listing.Open(CString(folder + "/")), std::error_code());
    std::vector<Visit> visits;
    int nSteps = 0;
    const tolvane::WalkEnd end = tolvane::ForEachFileToRename(
        listing, options, nCount, folderCase, [&] { ++nSteps; },
        [&](const tolvane::FileToRename& file) {
            visits.push_back({file.entry.cFileName.str(), file.strTo.str(), file.nNumber});
            return true;
        });
    if (pnSteps) {
        *pnSteps = nSteps;
    }
    if (pEnd) {
        *pEnd = end;
        if (end.nLast >= 0) {
            pEnd->nLast = end.nLast; // an index of this listing; the caller compares names
        }
    }
    return visits;
}

tolvane::RunOptions Renumbering(const std::string& prefix, int nStart, int nCount) {
    tolvane::RunOptions options;
    options.strPrefix = CString(prefix);
    options.bAutoNumber = true;
    options.scope = tolvane::FileScope::AllFiles;
    options.nStartNumber = nStart;
    options.nNumberLimit = nStart + nCount;
    return options;
}

TEST(RenameWalkOrderTest, AShiftedSeriesComesFromItsFreeEndWithTheListingsNumbers) {
    TempFolder folder;
    for (const char* name : {"bill-1.jpg", "bill-2.jpg", "bill-3.jpg", "notes.txt"}) {
        folder.write(name);
    }
    int nSteps = 0;
    EXPECT_EQ(
        Walk(folder.path(), Renumbering("bill-", 2, 4), 4, tolvane::FolderCase::Sensitive, &nSteps),
        (std::vector<Visit>{{"bill-3.jpg", "bill-4.jpg", 4},
                            {"bill-2.jpg", "bill-3.jpg", 3},
                            {"bill-1.jpg", "bill-2.jpg", 2},
                            {"notes.txt", "bill-5.txt", 5}}));
    EXPECT_EQ(nSteps, 4) << "every file's step comes once";
}

// Where the folder ignores case, BILL-2.JPG holds bill-2.jpg; where it does not, it holds
// nothing that a file of the run wants, and the listing's order stands.
TEST(RenameWalkOrderTest, TheFolderSaysWhichNamesAreOne) {
    TempFolder folder;
    for (const char* name : {"BILL-1.JPG", "BILL-2.JPG"}) {
        folder.write(name);
    }
    tolvane::RunOptions options = Renumbering("bill-", 2, 2);
    options.bExtLower = true;
    EXPECT_EQ(
        Walk(folder.path(), options, 2, tolvane::FolderCase::Insensitive),
        (std::vector<Visit>{{"BILL-2.JPG", "bill-3.jpg", 3}, {"BILL-1.JPG", "bill-2.jpg", 2}}));
    EXPECT_EQ(
        Walk(folder.path(), options, 2, tolvane::FolderCase::Sensitive),
        (std::vector<Visit>{{"BILL-1.JPG", "bill-2.jpg", 2}, {"BILL-2.JPG", "bill-3.jpg", 3}}));
}

// A file beyond the count is no file of the run: its name stays taken, and the order does not
// wait for it.
TEST(RenameWalkOrderTest, OnlyTheRunsFilesFreeNames) {
    TempFolder folder;
    for (const char* name : {"bill-1.jpg", "bill-2.jpg", "bill-3.jpg"}) {
        folder.write(name);
    }
    tolvane::WalkEnd end;
    EXPECT_EQ(
        Walk(folder.path(), Renumbering("bill-", 2, 2), 2, tolvane::FolderCase::Sensitive, nullptr,
             &end),
        (std::vector<Visit>{{"bill-2.jpg", "bill-3.jpg", 3}, {"bill-1.jpg", "bill-2.jpg", 2}}));
    EXPECT_EQ(end.nVisited, 2);
    tolvane::FolderListing listing;
    ASSERT_EQ(listing.Open(CString(folder.path() + "/")), std::error_code());
    EXPECT_EQ(std::string(listing.GetName(end.nLast)), "bill-2.jpg")
        << "the last file is the last in the listing, whatever the order of renames";
}

// Numbers given in the listing's order never make a circle: on random numbered folders, each
// shifted by a random amount, no file of the run waits for one that waits for it.
TEST(RenameWalkOrderTest, NumbersInTheListingsOrderMakeNoCircle) {
    std::mt19937 random(11);
    for (int round = 0; round < 30; ++round) {
        TempFolder folder;
        const int nFiles = 1 + static_cast<int>(random() % 30);
        const int nLimit = 40;
        std::vector<std::string> names;
        for (int n = 1; n <= nFiles; ++n) {
            if (random() % 3 != 0) {
                const std::string digits = std::to_string(n);
                folder.write("p" + std::string(2 - digits.size(), '0') + digits +
                             (random() % 2 ? ".jpg" : ".JPG"));
            }
        }
        const int nStart = 1 + static_cast<int>(random() % 10);
        tolvane::RunOptions options = Renumbering("p", nStart, nLimit - nStart);
        options.bExtLower = random() % 2 == 0;
        const std::vector<Visit> visits =
            Walk(folder.path(), options, nFiles, tolvane::FolderCase::Sensitive);
        // Played on the names: no file may find its name held by a file that comes after it.
        std::set<std::string> held;
        for (const std::string& name : folder.names()) {
            held.insert(name);
        }
        for (const Visit& v : visits) {
            held.erase(v.from);
            EXPECT_EQ(held.count(v.to), 0u) << v.from << " waits for a file that comes later";
            held.insert(v.to);
        }
    }
}

} // namespace
