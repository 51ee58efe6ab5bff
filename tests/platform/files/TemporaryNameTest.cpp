#include "platform/files/TemporaryName.h"

#include "platform/files/journal/Token.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";
const std::string kOther = "fedcba9876543210fedcba9876543210";

TEST(TemporaryNameTest, CarriesTheOriginalNameAndTheRunsToken) {
    EXPECT_EQ(tolvane::MakeTemporaryName("IMG_0030.JPG", kToken, 3),
              "IMG_0030.JPG.tolvane-" + kToken + "-3");
    struct Case {
        std::string name;
        std::optional<std::string> original; // nothing: not a temporary name
        std::string token;
        unsigned long n;
    };
    const Case cases[] = {
        {"IMG_0030.JPG.tolvane-" + kToken + "-3", "IMG_0030.JPG", kToken, 3},
        // The last mark counts.
        {"a.tolvane-" + kOther + "-2.tolvane-" + kToken + "-1", "a.tolvane-" + kOther + "-2",
         kToken, 1},
        {"noext.tolvane-" + kToken + "-0", "noext", kToken, 0},
        {".tolvane-" + kToken + "-3", std::nullopt, "", 0}, // no original before the mark
        {"a.tolvane-" + kToken, std::nullopt, "", 0},       // no counter
        {"a.tolvane-" + kToken + "-", std::nullopt, "", 0}, // an empty counter
        {"a.tolvane--3", std::nullopt, "", 0},              // no token
        {"a.tolvane-4711-3", std::nullopt, "", 0},          // a process id, not a token
        {"a.tolvane-0123456789ABCDEF0123456789ABCDEF-3", std::nullopt, "", 0}, // not lower-case
        {"a.tolvane-" + kToken.substr(1) + "-3", std::nullopt, "", 0},         // a digit short
        {"a.tolvane-0" + kToken + "-3", std::nullopt, "", 0},                  // a digit too many
        {"a.tolvane-0123456789abcdef0123456789abcdeg-3", std::nullopt, "", 0}, // not hex
        {"a.tolvane-" + kToken + "-1x3", std::nullopt, "", 0},                 // not digits
        {"a.tolvane-" + kToken + "-03", std::nullopt, "", 0},                  // not as it is made
        {"a.tolvane-" + kToken + "-3.jpg", std::nullopt, "", 0}, // something after the counter
        {"a.tolvane-" + kToken + "-99999999999999999999999", std::nullopt, "", 0}, // does not fit
        {"a.tolvane_" + kToken + "-3", std::nullopt, "", 0},                       // another mark
        {"IMG_0030.JPG", std::nullopt, "", 0}, // an ordinary name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parts = tolvane::ParseTemporaryName(c.name);
        auto original = tolvane::OriginalOfTemporaryName(c.name);
        auto token = tolvane::TokenOfTemporaryName(c.name);
        if (!c.original) {
            EXPECT_FALSE(parts.has_value());
            EXPECT_FALSE(original.has_value());
            EXPECT_FALSE(token.has_value());
            continue;
        }
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->original, *c.original);
        EXPECT_EQ(parts->token, c.token);
        EXPECT_EQ(parts->n, c.n);
        EXPECT_EQ(original.value_or("?"), *c.original);
        EXPECT_EQ(token.value_or("?"), c.token);
    }
}

TEST(TemporaryNameTest, TheOriginalIsGivenOnlyForThatRunsToken) {
    const std::string name = tolvane::MakeTemporaryName("a.jpg", kToken, 1);
    EXPECT_EQ(tolvane::OriginalOfTemporaryName(name, kToken).value_or("?"), "a.jpg");
    EXPECT_FALSE(tolvane::OriginalOfTemporaryName(name, kOther).has_value());
    EXPECT_FALSE(tolvane::OriginalOfTemporaryName("a.jpg", kToken).has_value());
}

TEST(TemporaryNameTest, EveryMadeNameIsRecognised) {
    const std::string fresh = tolvane::journal::NewRunToken();
    ASSERT_TRUE(tolvane::journal::IsRunToken(fresh)) << fresh;
    for (const std::string& original :
         {std::string("a"), std::string("IMG 1.JPG"), "x.tolvane-" + kOther + "-1",
          std::string("x.tolvane-1-1"), std::string("\xff\xfe.bin")}) {
        for (unsigned long n : {0ul, 1ul, 789ul, ULONG_MAX}) {
            SCOPED_TRACE(original + " " + std::to_string(n));
            const std::string name = tolvane::MakeTemporaryName(original, fresh, n);
            auto parts = tolvane::ParseTemporaryName(name);
            ASSERT_TRUE(parts.has_value());
            EXPECT_EQ(parts->original, original);
            EXPECT_EQ(parts->token, fresh);
            EXPECT_EQ(parts->n, n);
        }
    }
}

TEST(TemporaryNameTest, AReservationIsOneLineWithTheRunsToken) {
    const std::string content = tolvane::MakeReservationContent(kToken);
    EXPECT_EQ(content, "tolvane reservation " + kToken + "\n");
    EXPECT_TRUE(tolvane::IsReservationOf(content, kToken));
    EXPECT_EQ(tolvane::TokenOfReservation(content).value_or("?"), kToken);
    EXPECT_FALSE(tolvane::IsReservationOf(content, kOther));
    EXPECT_FALSE(tolvane::IsReservationOf(tolvane::MakeReservationContent(""), ""));
    const std::string others[] = {
        "",
        "photo",
        content.substr(0, content.size() - 1),
        content + "x",
        content + content,
        "tolvane reservation " + kToken.substr(1) + "x\n",
        "tolvane reservation 0123456789ABCDEF0123456789ABCDEF\n",
        "tolvane reservation 4711\n",
        "tolvane: name held for a rename by process 4711\n",
    };
    for (const std::string& other : others) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(tolvane::IsReservationOf(other, kToken));
        EXPECT_FALSE(tolvane::TokenOfReservation(other).has_value());
    }
}

TEST(TemporaryNameTest, OnlyAProperBeginningOfTheLineCouldBeACutReservation) {
    const std::string content = tolvane::MakeReservationContent(kToken);
    // What a kill leaves while the line is written.
    for (size_t n = 0; n < content.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(tolvane::CouldBeCutReservation(content.substr(0, n)));
        EXPECT_FALSE(tolvane::IsReservationOf(content.substr(0, n), kToken));
    }
    const std::string others[] = {
        content, // whole: a reservation, not a cut one
        "photo",
        "tolvane reservation " + kToken.substr(0, 5) + "G",
        "tolvane reservation " + kToken + "0",
        content + "x",
        "tolvane reservation " + kToken + "\nmore",
        "tolvane: name held for a rename by process 12",
        "Tolvane",
    };
    for (const std::string& other : others) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(tolvane::CouldBeCutReservation(other));
    }
}

} // namespace
