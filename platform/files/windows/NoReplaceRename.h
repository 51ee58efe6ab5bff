// The rename that never replaces a file: MoveFileExW without MOVEFILE_REPLACE_EXISTING, which
// refuses a name that is taken (ERROR_ALREADY_EXISTS, equal to std::errc::file_exists), and
// without MOVEFILE_COPY_ALLOWED, so that a file is never copied and deleted on the way: it
// stays on its volume and keeps its identity.
//
// A change of case alone (a.jpg to A.jpg) names the same file on a file system that ignores
// case, where the new name is "taken" by the file itself; Windows renames it in place all the
// same. Where the system reports success but keeps the old case (Wine does), the rename says
// so rather than claim what did not happen, and ChangeCaseThrough takes the step in between.
#pragma once

#include "platform/Expected.h"

#include <string_view>

namespace tolvane {

// Renames the file or folder at the absolute path from to the absolute path to (WTF-8, any
// length). On failure nothing has changed, and the error's words name both paths: file_exists
// when the name is taken, operation_not_supported when only the case was to change and the
// file system kept it.
Status RenameNoReplace(std::string_view from, std::string_view to);

// A change of case alone through a name in between, for where the system keeps the old case:
// from to temporary (a name of the same folder the caller makes, carrying its run's token, so
// that a mark left by a crash is known as the run's), then temporary to to, both without
// replacing. When the second step fails, the file is given its old name back; the error says
// where the file is when even that fails.
Status ChangeCaseThrough(std::string_view from, std::string_view temporary, std::string_view to);

} // namespace tolvane
