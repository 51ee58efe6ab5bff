#include "platform/files/ErrorText.h"

#include <cstring>

namespace tolvane {

std::string ReasonText(int err) {
    const char* psz = ::strerrordesc_np(err);
    return psz ? std::string(psz) : "Error " + std::to_string(err);
}

bool IsSystemError(std::error_code err) {
    return err.category() == std::system_category() || err.category() == std::generic_category();
}

std::string ReasonText(std::error_code err) {
    return IsSystemError(err) ? ReasonText(err.value()) : err.message();
}

} // namespace tolvane
