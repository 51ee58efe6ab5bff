// The run's token on Windows, from the system's random source: 32 lower-case hex digits, never
// the same twice.
#include "platform/files/journal/Token.h"

#include "platform/files/RandomBytes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using tolvane::journal::IsRunToken;
using tolvane::journal::NewRunToken;

namespace {

TEST(TokenTest, ATokenIsThirtyTwoLowerCaseHexDigits) {
    const std::string token = NewRunToken();
    EXPECT_EQ(token.size(), 2 * tolvane::journal::kTokenBytes);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    EXPECT_TRUE(IsRunToken(token)) << token;
}

TEST(TokenTest, TokensDiffer) {
    std::set<std::string> tokens;
    for (int i = 0; i < 1000; ++i) {
        tokens.insert(NewRunToken());
    }
    EXPECT_EQ(tokens.size(), 1000u);
}

TEST(TokenTest, RandomBytesUseEveryValue) {
    // A source stuck on some bits would leave values out of 64 KB of bytes.
    std::string bytes(65536, '\0');
    ASSERT_TRUE(
        tolvane::FillWithRandomBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()));
    const std::set<char> values(bytes.begin(), bytes.end());
    EXPECT_EQ(values.size(), 256u);
}

} // namespace
