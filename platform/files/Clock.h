// The clock the journal stamps a run with, the one the file system stamps its files with, so
// that the two can be compared.
#pragma once

#include <cstdint>

namespace tolvane {

// The time of day in nanoseconds since 1970.
std::int64_t NowNanoseconds();

} // namespace tolvane
