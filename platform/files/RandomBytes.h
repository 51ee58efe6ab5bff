// Random bytes from the system's own source, the one the system keeps for keys: what makes a
// run's token (journal/Token.h) one that nobody else can make.
#pragma once

#include <cstddef>

namespace tolvane {

// Fills the n bytes at bytes; false when the system gives none (then a run must not start).
bool FillWithRandomBytes(unsigned char* bytes, std::size_t n);

} // namespace tolvane
