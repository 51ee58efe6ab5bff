#include "platform/files/UniqueFd.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

using tolvane::UniqueFd;
using tolvane::test::TempFolder;

namespace {

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

class UniqueFdTest : public ::testing::Test {
protected:
    int OpenOne() {
        const int fd = ::open(m_folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        return fd;
    }
    TempFolder m_folder;
};

// What becomes of a descriptor handed to a UniqueFd: whether it is still open once the step is
// done, and whether the one the step leaves holding it is the one handed over.
struct FateCase {
    const char* what;
    std::function<int(int fd, UniqueFd* pLeft)> step; // returns the descriptor it gave back, or -1
    bool bStillOpen;
    bool bLeftHolds;
};

const FateCase kFates[] = {
    {"destroyed",
     [](int fd, UniqueFd*) {
         UniqueFd{fd};
         return -1;
     },
     false, false},
    {"reset",
     [](int fd, UniqueFd* pLeft) {
         pLeft->reset(fd);
         pLeft->reset();
         return -1;
     },
     false, false},
    {"released",
     [](int fd, UniqueFd*) {
         UniqueFd owner(fd);
         return owner.release();
     },
     true, false},
    {"moved into another",
     [](int fd, UniqueFd* pLeft) {
         UniqueFd first(fd);
         *pLeft = std::move(first);
         EXPECT_FALSE(first.valid()) << "the one moved from holds nothing";
         return -1;
     },
     true, true},
    {"moved on twice",
     [](int fd, UniqueFd* pLeft) {
         UniqueFd first(fd);
         UniqueFd second(std::move(first));
         *pLeft = std::move(second);
         return -1;
     },
     true, true},
};

TEST_F(UniqueFdTest, ClosesWhatItHoldsUnlessReleasedOrHandedOn) {
    for (const FateCase& c : kFates) {
        SCOPED_TRACE(c.what);
        const int fd = OpenOne();
        UniqueFd left;
        const int given = c.step(fd, &left);
        EXPECT_EQ(IsOpen(fd), c.bStillOpen);
        EXPECT_EQ(left.get() == fd, c.bLeftHolds);
        if (given >= 0) {
            EXPECT_EQ(given, fd);
            ::close(given);
        }
    }
}

TEST_F(UniqueFdTest, ResetClosesTheOneHeldBefore) {
    const int first = OpenOne();
    const int second = OpenOne();
    UniqueFd owner(first);
    owner.reset(second);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_TRUE(IsOpen(second));
    EXPECT_EQ(owner.get(), second);
    // A move over a holder closes what it held too.
    const int third = OpenOne();
    owner = UniqueFd(third);
    EXPECT_FALSE(IsOpen(second));
    EXPECT_EQ(owner.get(), third);
}

TEST_F(UniqueFdTest, ANegativeDescriptorHoldsNothing) {
    UniqueFd none(-1);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), -1);
    EXPECT_EQ(none.release(), -1);
}

} // namespace
