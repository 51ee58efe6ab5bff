// Texts the text layer's suites share: byte strings that mix well-formed and malformed UTF-8
// the way file names can, and a readable form of bytes for failure messages. Standard C++ only,
// so that the suites that use them build for every system.
#pragma once

#include <string>
#include <vector>

namespace tolvane::test {

// Shows bytes readably in failure messages.
std::string Hex(const std::string& s);

// count byte strings from a generator seeded with seed: ASCII, well-formed characters of every
// length, cased letters, zero bytes and the malformed shapes a file name can carry.
std::vector<std::string> RandomSample(unsigned seed, int count);

// The bytes that are not part of a well-formed character, in order.
std::string InvalidBytes(const std::string& s);

} // namespace tolvane::test
