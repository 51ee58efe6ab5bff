// The identities a thread takes ahead of the run: for every entry of a real folder, whatever
// room the thread has and whichever entries are asked for, the identity is the one statx gives
// of that name; an entry the thread has yet to come to is looked at when it comes to it.
#include "platform/files/IdentitiesAhead.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/FolderListing.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using tolvane::FileIdentity;
using tolvane::FolderListing;
using tolvane::IdentitiesAhead;
using tolvane::test::TempFolder;

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.rule == b.rule && a.inode == b.inode && a.birthNs == b.birthNs && a.size == b.size &&
           a.mtimeNs == b.mtimeNs && a.device == b.device && a.links == b.links;
}

class IdentitiesAheadTest : public ::testing::Test {
protected:
    // Files of different sizes, so that no two identities agree by chance, and entries the
    // thread leaves alone: a folder, a fifo, a link that points nowhere.
    void SetUp() override {
        for (int i = 0; i < 40; ++i) {
            folder.write("f" + std::to_string(i) + ".jpg",
                         std::string(static_cast<size_t>(i), 'x'));
        }
        folder.mkdir("sub");
        folder.symlink("nowhere", "dangling");
        ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0644), 0);
        ASSERT_FALSE(listing.Open(folder.cpath()));
    }

    // What a look of the name now gives.
    std::error_code Direct(int nIndex, FileIdentity* pIdentity) const {
        return tolvane::IdentityAt(listing.GetDirFd(), std::string(listing.GetName(nIndex)),
                                   pIdentity);
    }

    void ExpectAsDirect(IdentitiesAhead& ahead, int nIndex) const {
        FileIdentity taken;
        FileIdentity direct;
        const std::error_code takenError = ahead.Take(nIndex, &taken);
        const std::error_code directError = Direct(nIndex, &direct);
        EXPECT_EQ(takenError, directError) << listing.GetName(nIndex);
        EXPECT_TRUE(directError || SameIdentity(taken, direct)) << listing.GetName(nIndex);
    }

    // The folder sits in one of its own, so that its ".." changes with no other test's folders.
    TempFolder outer;
    TempFolder folder{outer.path()};
    FolderListing listing;
};

TEST_F(IdentitiesAheadTest, EveryEntryAskedForIsWhatAFreshLookGives) {
    // Room for everything, room for less than a batch of a few, and room for one at a time.
    for (const std::size_t nAhead : {std::size_t{1000}, std::size_t{5}, std::size_t{1}}) {
        SCOPED_TRACE("room for " + std::to_string(nAhead));
        IdentitiesAhead ahead(listing, nAhead);
        EXPECT_EQ(ahead.Capacity(), std::min<std::size_t>(nAhead, listing.GetCount()));
        for (int i = 0; i < listing.GetCount(); ++i) {
            ExpectAsDirect(ahead, i);
        }
    }
}

// A run that renames from the end of a chain asks in an order of its own: asked by their place
// in that order, the entries are what a fresh look gives, with room for all or for one.
TEST_F(IdentitiesAheadTest, InAnOrderGivenEachPlaceIsItsEntry) {
    std::vector<std::uint32_t> order;
    for (int i = listing.GetCount() - 1; i >= 0; --i) {
        order.push_back(static_cast<std::uint32_t>(i));
    }
    for (const std::size_t nAhead : {std::size_t{1000}, std::size_t{1}}) {
        SCOPED_TRACE("room for " + std::to_string(nAhead));
        IdentitiesAhead ahead(listing, nAhead, order);
        for (std::size_t p = 0; p < order.size(); ++p) {
            const int nIndex = static_cast<int>(order[p]);
            FileIdentity taken;
            FileIdentity direct;
            const std::error_code takenError = ahead.Take(static_cast<int>(p), &taken);
            const std::error_code directError = Direct(nIndex, &direct);
            EXPECT_EQ(takenError, directError) << listing.GetName(nIndex);
            EXPECT_TRUE(directError || SameIdentity(taken, direct)) << listing.GetName(nIndex);
        }
    }
}

TEST_F(IdentitiesAheadTest, EntriesLeftOutOrPassedByAreLookedAtWhenAskedFor) {
    IdentitiesAhead ahead(listing, 4);
    // Every third entry, then one passed by, then the rest.
    for (int i = 0; i < listing.GetCount(); i += 3) {
        ExpectAsDirect(ahead, i);
    }
    ExpectAsDirect(ahead, 1);
    for (int i = 2; i < listing.GetCount(); ++i) {
        ExpectAsDirect(ahead, i);
    }
}

TEST_F(IdentitiesAheadTest, AnEntryGoneBeforeTheThreadCameToItHasNone) {
    // With room for one, the thread holds at most the entry after the one last asked for.
    IdentitiesAhead ahead(listing, 1);
    ExpectAsDirect(ahead, 0);
    const int nLater = listing.GetCount() - 1;
    const std::string later(listing.GetName(nLater));
    ASSERT_EQ(std::remove(folder.file(later).c_str()), 0) << later;
    FileIdentity identity;
    EXPECT_EQ(ahead.Take(nLater, &identity),
              std::make_error_code(std::errc::no_such_file_or_directory))
        << later;
}

TEST_F(IdentitiesAheadTest, StopsWhereverTheRunStops) {
    // The thread waits for room; the run ends after its first file: the thread must end too.
    for (int nAsked : {1, 10}) {
        IdentitiesAhead ahead(listing, 2);
        for (int i = 0; i < nAsked; ++i) {
            ExpectAsDirect(ahead, i);
        }
    }
}

TEST(IdentitiesAheadEmpty, AnEmptyListingNeedsNoThread) {
    FolderListing listing;
    IdentitiesAhead ahead(listing, 100);
    EXPECT_EQ(ahead.Capacity(), 0u);
}

} // namespace
