#include "platform/files/TemporaryName.h"

#include <gtest/gtest.h>

namespace {

TEST(TemporaryNameTest, CarriesTheOriginalNameAndTheProcess) {
    EXPECT_EQ(tolvane::MakeTemporaryName("IMG_0030.JPG", 4711, 3), "IMG_0030.JPG.tolvane-4711-3");
    struct Case {
        const char* name;
        const char* original; // null: not a temporary name
        long pid;
    };
    const Case cases[] = {
        {"IMG_0030.JPG.tolvane-4711-3", "IMG_0030.JPG", 4711},
        {"a.tolvane-1-2.tolvane-9-1", "a.tolvane-1-2", 9}, // the last mark counts
        {"noext.tolvane-12-0", "noext", 12},
        {".tolvane-12-3", nullptr, 0},                              // no original before the mark
        {"a.tolvane-12", nullptr, 0},                               // no counter
        {"a.tolvane--3", nullptr, 0},                               // no process
        {"a.tolvane-1x-3", nullptr, 0},                             // not digits
        {"a.tolvane-1-3.jpg", nullptr, 0},                          // something after the counter
        {"IMG_0030.JPG", nullptr, 0},                               // an ordinary name
        {"a.tolvane-12345678901-1", "a.tolvane-12345678901-1", -1}, // no such process id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto original = tolvane::OriginalOfTemporaryName(c.name);
        auto owner = tolvane::OwnerOfTemporaryName(c.name);
        if (!c.original) {
            EXPECT_FALSE(original.has_value());
            EXPECT_FALSE(owner.has_value());
        } else if (c.pid < 0) {
            EXPECT_FALSE(owner.has_value());
        } else {
            ASSERT_TRUE(original.has_value());
            EXPECT_EQ(*original, c.original);
            ASSERT_TRUE(owner.has_value());
            EXPECT_EQ(*owner, c.pid);
        }
    }
}

TEST(TemporaryNameTest, EveryMadeNameIsRecognised) {
    for (const char* original : {"a", "IMG 1.JPG", "x.tolvane-1-1", "\xff\xfe.bin"}) {
        SCOPED_TRACE(original);
        const std::string name = tolvane::MakeTemporaryName(original, 123456, 789);
        EXPECT_EQ(tolvane::OriginalOfTemporaryName(name).value_or("?"), original);
        EXPECT_EQ(tolvane::OwnerOfTemporaryName(name).value_or(-1), 123456);
    }
}

TEST(TemporaryNameTest, ReservationNamesItsProcess) {
    const std::string content = tolvane::MakeReservationContent(4711);
    EXPECT_EQ(tolvane::OwnerOfReservation(content).value_or(-1), 4711);
    const std::string others[] = {"", "photo", content.substr(0, content.size() - 1), content + "x",
                                  content.substr(0, content.size() - 5) + "x\n"};
    for (const std::string& other : others) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(tolvane::OwnerOfReservation(other).has_value());
    }
    // What a kill leaves while the line is written is still known for a reservation.
    for (size_t n = 0; n <= content.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(tolvane::IsReservationContent(content.substr(0, n)));
    }
    for (const char* other : {"photo", "tolvane: name held for a rename by process 12x\n",
                              "tolvane: name held for a rename by process 1\nmore"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(tolvane::IsReservationContent(other));
    }
}

} // namespace
