// The reason for a failure in plain words, for the messages the layers above put together. The
// program speaks English whatever the locale, so the words of an errno are the C library's own
// description, never the translated strerror().
#pragma once

#include <string>
#include <system_error>

namespace tolvane {

// "No such file or directory" for ENOENT; "Error N" for a number the system has no words for.
std::string ReasonText(int err);

// The words of an errno for a code of the system or generic category (as ReasonText(int)),
// the category's own message for any other (a code of ours).
std::string ReasonText(std::error_code err);

// Whether the code is an errno of the system, rather than a code of one of our own categories.
bool IsSystemError(std::error_code err);

} // namespace tolvane
