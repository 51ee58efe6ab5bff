// The random source of platform/files/RandomBytes.h on Windows: the system's preferred
// generator, the one it keeps for keys.
#include "platform/files/RandomBytes.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <limits>

namespace tolvane {

bool FillWithRandomBytes(unsigned char* bytes, std::size_t n) {
    while (n > 0) {
        const ULONG nPart =
            static_cast<ULONG>(std::min<std::size_t>(n, std::numeric_limits<ULONG>::max()));
        if (!BCRYPT_SUCCESS(
                ::BCryptGenRandom(nullptr, bytes, nPart, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            return false;
        }
        bytes += nPart;
        n -= nPart;
    }
    return true;
}

} // namespace tolvane
