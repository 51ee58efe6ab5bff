/*
 * Joins the realtime clock's seconds and nanoseconds into one 64-bit count.
 */
#include "platform/files/Clock.h"

#include <ctime>

namespace tolvane {

std::int64_t NowNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace tolvane
