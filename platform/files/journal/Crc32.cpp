#include "platform/files/journal/Crc32.h"

#include <array>

namespace tolvane::journal {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// Eight tables, so that the loop takes eight bytes a step: a batch of a large run is a few
// megabytes, and a byte at a time would cost more than writing it.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? (c >> 1) ^ kPolynomial : c >> 1;
        }
        tables[0][n] = c;
    }
    for (std::size_t t = 1; t < tables.size(); ++t) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            const std::uint32_t c = tables[t - 1][n];
            tables[t][n] = (c >> 8) ^ tables[0][c & 0xFF];
        }
    }
    return tables;
}

constexpr Tables kTables = MakeTables();

std::uint32_t Word(const Bytef* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// a times b modulo the polynomial, both as reflected polynomials (x^0 in the top bit).
std::uint32_t MultiplyModP(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t m = 1u << 31; m != 0; m >>= 1) {
        if ((a & m) != 0) {
            product ^= b;
        }
        b = (b & 1) != 0 ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// x^(2^k) modulo the polynomial for k = 0..31.
std::array<std::uint32_t, 32> MakePowers() {
    std::array<std::uint32_t, 32> powers{};
    std::uint32_t p = 1u << 30; // x^1
    for (auto& power : powers) {
        power = p;
        p = MultiplyModP(p, p);
    }
    return powers;
}

// x^(8 n) modulo the polynomial: what n zero bytes do to a CRC.
std::uint32_t ZeroBytesOperator(std::uint64_t n) {
    static const std::array<std::uint32_t, 32> powers = MakePowers();
    std::uint32_t p = 1u << 31; // x^0
    for (unsigned k = 3; n != 0; n >>= 1, ++k) {
        if ((n & 1) != 0) {
            p = MultiplyModP(powers[k % 32], p);
        }
    }
    return p;
}

} // namespace

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
    if (buf == nullptr) {
        return crc;
    }
    std::uint32_t c = ~static_cast<std::uint32_t>(crc);
    for (; len >= 8; len -= 8, buf += 8) {
        const std::uint32_t low = Word(buf) ^ c;
        const std::uint32_t high = Word(buf + 4);
        c = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^
            kTables[5][(low >> 16) & 0xFF] ^ kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^
            kTables[2][(high >> 8) & 0xFF] ^ kTables[1][(high >> 16) & 0xFF] ^
            kTables[0][high >> 24];
    }
    for (; len > 0; --len, ++buf) {
        c = (c >> 8) ^ kTables[0][(c ^ *buf) & 0xFF];
    }
    return ~c;
}

uLong crc32_combine(uLong crc1, uLong crc2, z_off_t len2) {
    if (len2 <= 0) {
        return crc1;
    }
    return MultiplyModP(ZeroBytesOperator(static_cast<std::uint64_t>(len2)),
                        static_cast<std::uint32_t>(crc1)) ^
           static_cast<std::uint32_t>(crc2);
}

} // namespace tolvane::journal
