/*
 * Fills a buffer with the kernel's random bytes and spells it as a token through TokenOfBytes; an
 * empty string means the kernel gave none.
 */
#include "platform/files/journal/Token.h"

#include "platform/files/journal/Format.h"

#include <cerrno>
#include <sys/random.h>

namespace tolvane::journal {

std::string NewRunToken() {
    unsigned char bytes[kTokenBytes];
    std::size_t done = 0;
    while (done < sizeof bytes) {
        // With flags 0 this waits until the kernel's pool is seeded; a signal may interrupt that
        // wait, hence the retry on EINTR.
        const ssize_t n = ::getrandom(bytes + done, sizeof bytes - done, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return {};
        }
        done += static_cast<std::size_t>(n);
    }
    return TokenOfBytes(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

} // namespace tolvane::journal
