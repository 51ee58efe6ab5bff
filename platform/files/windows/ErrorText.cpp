// The reason words of platform/files/ErrorText.h on Windows: an errno in the C library's own
// words, a Win32 code (of Win32Category() or of the system category, which on Windows holds
// Win32 codes) in the system's (FormatMessageW, English where it has them).
#include "platform/files/ErrorText.h"

#include "platform/files/windows/Win32Error.h"

#include <cstring>

namespace tolvane {

namespace {

bool IsWin32Error(std::error_code err) {
    return err.category() == Win32Category() || err.category() == std::system_category();
}

} // namespace

std::string ReasonText(int err) {
    // The C runtime's own words are English; it says "Unknown error" for a number it does not
    // know, for which the words are the number's.
    const char* psz = std::strerror(err);
    return psz && std::strcmp(psz, "Unknown error") != 0 ? std::string(psz)
                                                         : "Error " + std::to_string(err);
}

bool IsSystemError(std::error_code err) {
    return IsWin32Error(err) || err.category() == std::generic_category();
}

std::string ReasonText(std::error_code err) {
    if (IsWin32Error(err)) {
        return Win32Words(static_cast<std::uint32_t>(err.value()));
    }
    return err.category() == std::generic_category() ? ReasonText(err.value()) : err.message();
}

} // namespace tolvane
