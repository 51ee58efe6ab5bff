// Win32's error codes as std::error_code, in a category of their own whose words are the
// system's (FormatMessageW), and which compares equal to the portable std::errc conditions the
// layers above test (file_exists, no_such_file_or_directory, permission_denied, ...), so that
// a caller asks the same question of a failure on Windows and on Linux.
#pragma once

#include "platform/Expected.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace tolvane {

const std::error_category& Win32Category();

// The code as an error of Win32Category(); ERROR_SUCCESS (0) is no error.
std::error_code Win32Code(std::uint32_t nCode);

// GetLastError() of the calling thread, right after the call that failed.
std::error_code LastWin32Code();

// The system's words for a Win32 code, in English where the system has them, else in the
// language of the user; "Error N" for a code the system has no words for. One line, without
// the line break the system ends its messages with.
std::string Win32Words(std::uint32_t nCode);

// The error of a failed step: its code, and words that say what was being done and why it
// failed ("cannot rename C:\a.txt to C:\b.txt: The file exists.").
Error Win32Failure(std::error_code code, std::string_view what);

} // namespace tolvane
