// The folder browser as the form's button uses it: the picker opened at the folder field's
// folder, and the folder the user chose.
#pragma once

#include "platform/text/String.h"

#include <optional>

namespace tolvane {

// A path less one trailing "/" (the root "/" comes out empty).
CString WithoutTrailingSeparator(const char* pszPath);

// Opens the picker at the folder (its trailing separator taken off first); the folder chosen,
// or nothing when the user cancelled.
std::optional<CString> BrowseForFolder(const CString& strFolder);

} // namespace tolvane
