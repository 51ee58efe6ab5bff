#include "platform/text/TextSamples.h"

#include "platform/text/String.h"

#include <random>

using namespace std::string_literals;

namespace tolvane::test {

namespace {

// Byte strings that mix ASCII, well-formed characters of every length, cased letters, and
// the malformed shapes a file name can carry.
std::string RandomBytes(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {"a",
                                                    "Z",
                                                    ".",
                                                    " ",
                                                    "_",
                                                    "0",
                                                    "\0"s,
                                                    "\xC3\xA9",
                                                    "\xC3\x89",
                                                    "\xC3\x9F",
                                                    "\xC4\xB0",
                                                    "\xC4\xB1",
                                                    "\xE2\x84\xAA",
                                                    "\xE1\xBE\x80",
                                                    "\xF0\x90\x90\x80",
                                                    "\xF0\x90\x90\xA8",
                                                    "\xF0\x9F\x98\x80",
                                                    "\xEF\xBB\xBF",
                                                    "\xEF\xBF\xBD",
                                                    "\xC0\xAF",
                                                    "\xC1\xBF",
                                                    "\xE0\x80\xAF",
                                                    "\xED\xA0\x80",
                                                    "\xED\xBF\xBF",
                                                    "\xF4\x90\x80\x80",
                                                    "\xF5\x80\x80\x80",
                                                    "\xF8",
                                                    "\xFF",
                                                    "\x80",
                                                    "\xBF",
                                                    "\xC3",
                                                    "\xE2\x82",
                                                    "\xF0\x9F\x98"};
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> cp(0x80, 0x10FFFF);
    std::string s;
    for (int n = length(rng); n > 0; --n) {
        switch (kind(rng)) {
        case 0:
            s += static_cast<char>(byte(rng));
            break;
        case 1: {
            // Any character, encoded by hand so that the test does not lean on the code
            // under test.
            char32_t c = static_cast<char32_t>(cp(rng));
            if (c >= 0xD800 && c <= 0xDFFF) {
                c -= 0x800;
            }
            if (c < 0x800) {
                s += static_cast<char>(0xC0 | (c >> 6));
            } else if (c < 0x10000) {
                s += static_cast<char>(0xE0 | (c >> 12));
                s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            } else {
                s += static_cast<char>(0xF0 | (c >> 18));
                s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            }
            s += static_cast<char>(0x80 | (c & 0x3F));
            break;
        }
        default:
            s += pieces[piece(rng)];
            break;
        }
    }
    return s;
}

} // namespace

std::vector<std::string> RandomSample(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(RandomBytes(rng));
    }
    return out;
}

std::string Hex(const std::string& s) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : s) {
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 0xF];
        }
    }
    return out;
}

std::string InvalidBytes(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        int length = 0;
        if (text::DecodeUnit(s, i, &length) < 0) {
            out += s[i];
        }
        i += static_cast<size_t>(length);
    }
    return out;
}

} // namespace tolvane::test
