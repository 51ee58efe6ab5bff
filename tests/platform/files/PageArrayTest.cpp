#include "platform/files/PageArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

using tolvane::PageArray;

TEST(PageArrayTest, GrowsKeepingWhatItHolds) {
    // Each row appends that many bytes at a time until well past a few pages, so that the
    // array is moved to larger mappings several times on the way.
    for (size_t step : {size_t{1}, size_t{7}, size_t{4096}, size_t{10000}}) {
        SCOPED_TRACE(step);
        PageArray<char> bytes;
        std::string expected;
        std::string piece(step, '\0');
        for (int round = 0; expected.size() < 200000; ++round) {
            for (size_t i = 0; i < step; ++i) {
                piece[i] = static_cast<char>('a' + (round + i) % 26);
            }
            bytes.Append(piece.data(), piece.size());
            expected += piece;
        }
        ASSERT_EQ(bytes.size(), expected.size());
        EXPECT_EQ(std::string(bytes.data(), bytes.size()), expected);
    }
}

TEST(PageArrayTest, ResizeGivesZeroItemsAndReleaseEmpties) {
    PageArray<std::uint32_t> items;
    items.PushBack(7);
    items.Resize(100000);
    ASSERT_EQ(items.size(), 100000u);
    EXPECT_EQ(items[0], 7u);
    size_t nNonZero = 0;
    for (size_t i = 1; i < items.size(); ++i) {
        nNonZero += items[i] != 0;
    }
    EXPECT_EQ(nNonZero, 0u);
    items.Release();
    EXPECT_EQ(items.size(), 0u);
    EXPECT_EQ(items.data(), nullptr);
    items.PushBack(9); // usable again
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], 9u);
}

TEST(PageArrayTest, MoveHandsOverThePages) {
    PageArray<int> a;
    for (int i = 0; i < 5000; ++i) {
        a.PushBack(i);
    }
    const int* pData = a.data();
    PageArray<int> b = std::move(a);
    EXPECT_EQ(b.data(), pData);
    ASSERT_EQ(b.size(), 5000u);
    EXPECT_EQ(b[4999], 4999);
    EXPECT_EQ(a.size(), 0u); // a moved-from array is empty
    a = std::move(b);
    EXPECT_EQ(a.data(), pData);
    EXPECT_EQ(b.size(), 0u);
}

} // namespace
