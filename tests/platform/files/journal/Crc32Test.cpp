// The journal's own CRC-32 gives zlib's every time: a journal written by a build with either
// reads back in the other.
#include "platform/files/journal/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

namespace tolvane::journal {
namespace {

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

std::uint32_t Ours(std::uint32_t crc, const std::string& bytes) {
    return static_cast<std::uint32_t>(tolvane::journal::crc32(
        crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::uint32_t Zlibs(std::uint32_t crc, const std::string& bytes) {
    return static_cast<std::uint32_t>(::crc32(crc, reinterpret_cast<const ::Bytef*>(bytes.data()),
                                              static_cast<::uInt>(bytes.size())));
}

TEST(Crc32Test, TheCheckValueOfTheStandard) {
    EXPECT_EQ(Ours(0, "123456789"), 0xCBF43926u);
}

TEST(Crc32Test, ANullBufferGivesTheCrcItWasGiven) {
    EXPECT_EQ(tolvane::journal::crc32(0, Z_NULL, 0), 0u);
    EXPECT_EQ(tolvane::journal::crc32(0x12345678u, nullptr, 10), 0x12345678u);
}

// Lengths around the eight bytes a step takes, and a batch's size; each from zero and from a
// CRC carried over.
TEST(Crc32Test, GivesZlibsForEveryLengthAndStart) {
    const std::size_t lengths[] = {0,  1,  2,  3,  7,  8,    9,    15,
                                   16, 17, 63, 64, 65, 1000, 4099, 1 << 20};
    const std::uint32_t starts[] = {0, 1, 0xFFFFFFFFu, 0xCBF43926u};
    unsigned seed = 1;
    for (std::size_t n : lengths) {
        const std::string bytes = RandomBytes(n, seed++);
        for (std::uint32_t start : starts) {
            EXPECT_EQ(Ours(start, bytes), Zlibs(start, bytes)) << n << " bytes from " << start;
        }
    }
}

TEST(Crc32Test, TheBytesOffTheEndOfABufferAreNotRead) {
    // Each length of one buffer's start, so that an unaligned tail is taken a byte at a time.
    const std::string bytes = RandomBytes(40, 7);
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t n = 0; offset + n <= bytes.size(); ++n) {
            const std::string part = bytes.substr(offset, n);
            EXPECT_EQ(Ours(0, part), Zlibs(0, part)) << offset << "+" << n;
        }
    }
}

TEST(Crc32Test, CombiningGivesTheCrcOfTheWholeAsZlibDoes) {
    const std::string whole = RandomBytes(70000, 3);
    const std::size_t splits[] = {0, 1, 5, 8, 100, 4096, 65536, 69999, 70000};
    for (std::size_t at : splits) {
        const std::string first = whole.substr(0, at);
        const std::string second = whole.substr(at);
        const uLong combined = tolvane::journal::crc32_combine(Ours(0, first), Ours(0, second),
                                                               static_cast<z_off_t>(second.size()));
        EXPECT_EQ(combined, Ours(0, whole)) << "split at " << at;
        EXPECT_EQ(combined, ::crc32_combine(Zlibs(0, first), Zlibs(0, second),
                                            static_cast<::z_off_t>(second.size())))
            << "split at " << at;
    }
}

} // namespace
} // namespace tolvane::journal
