// The clock of platform/files/Clock.h on Windows: the system time, the one NTFS stamps its
// files with, in its finest steps.
#include "platform/files/Clock.h"

#include <windows.h>

namespace tolvane {

namespace {

// FILETIME counts 100-nanosecond steps from 1601; this many of them lie before 1970.
constexpr std::int64_t kStepsBefore1970 = 116444736000000000;

} // namespace

std::int64_t NowNanoseconds() {
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    const auto nSteps =
        static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
    return (nSteps - kStepsBefore1970) * 100;
}

} // namespace tolvane
