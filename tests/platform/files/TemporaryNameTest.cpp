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

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

TEST(TemporaryNameTest, CarriesTheOriginalNameAndTheRunsToken) {
    const std::string made = tolvane::MakeTemporaryName("IMG_0030.JPG", kToken, 3);
    EXPECT_EQ(made, std::string("IMG_0030.JPG.tolvane-") + kToken + "-3");
    struct Case {
        std::string name;
        const char* original; // null: not a temporary name of a run
        unsigned long n;
    };
    const std::string token = kToken;
    const Case cases[] = {
        {made, "IMG_0030.JPG", 3},
        {"a.tolvane-1-2.tolvane-" + token + "-9", "a.tolvane-1-2", 9}, // the last mark counts
        {"noext.tolvane-" + token + "-0", "noext", 0},
        {".tolvane-" + token + "-3", nullptr, 0},                     // no original
        {"a.tolvane-" + token, nullptr, 0},                           // no counter
        {"a.tolvane-" + token + "-", nullptr, 0},                     // an empty counter
        {"a.tolvane-" + token.substr(1) + "-3", nullptr, 0},          // a digit short
        {"a.tolvane-" + token + "0-3", nullptr, 0},                   // a digit over
        {"a.tolvane-0123456789ABCDEF0123456789abcdef-3", nullptr, 0}, // upper case
        {"a.tolvane-" + token + "-3.jpg", nullptr, 0},                // something after it
        {"budget.xls.tolvane-99999-7", nullptr, 0},                   // a process, not a token
        {"a.tolvane-" + token + "-12345678901234567890", nullptr, 0}, // a counter too long
        {"IMG_0030.JPG", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<tolvane::TemporaryName> parts = tolvane::ParseTemporaryName(c.name);
        if (!c.original) {
            EXPECT_FALSE(parts.has_value());
            continue;
        }
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->original, c.original);
        EXPECT_EQ(parts->token, token);
        EXPECT_EQ(parts->n, c.n);
    }
}

TEST(TemporaryNameTest, AReservationIsOneLineWithItsToken) {
    const std::string content = tolvane::MakeReservationContent(kToken);
    EXPECT_EQ(content, std::string("tolvane reservation ") + kToken + "\n");
    EXPECT_TRUE(tolvane::IsReservationOf(content, kToken));
    EXPECT_FALSE(tolvane::CouldBeCutReservation(content));
    const std::string otherToken = "ffffffffffffffffffffffffffffffff";
    EXPECT_FALSE(tolvane::IsReservationOf(content, otherToken));
    EXPECT_FALSE(tolvane::IsReservationOf(content, "")); // not a token at all
    // Every beginning of the line could be one cut short, and is never the reservation itself.
    for (size_t n = 0; n < content.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(tolvane::CouldBeCutReservation(content.substr(0, n)));
        EXPECT_FALSE(tolvane::IsReservationOf(content.substr(0, n), kToken));
    }
    for (const std::string& other :
         {std::string("photo"), content + "x", content.substr(0, content.size() - 1) + "x",
          std::string("tolvane reservation 0123X"), std::string("Tolvane")}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(tolvane::CouldBeCutReservation(other));
        EXPECT_FALSE(tolvane::IsReservationOf(other, kToken));
    }
}

} // namespace
