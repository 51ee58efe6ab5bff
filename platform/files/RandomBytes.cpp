#include "platform/files/RandomBytes.h"

#include <cerrno>
#include <sys/random.h>

namespace tolvane {

bool FillWithRandomBytes(unsigned char* bytes, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::getrandom(bytes + done, n - done, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace tolvane
