#include "platform/files/ErrorText.h"

#include <cstring>

namespace tolvane {

std::string ReasonText(std::error_code error) {
    const bool bErrno =
        error.category() == std::generic_category() || error.category() == std::system_category();
    if (!bErrno) {
        return error.message();
    }
    // strerror would answer in the user's language; the boxes around it are English.
    const char* psz = ::strerrordesc_np(error.value());
    return psz ? std::string(psz) : "Error " + std::to_string(error.value());
}

} // namespace tolvane
