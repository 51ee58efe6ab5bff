// The per-user settings: the extension list and the folder, in the store of the organisation and
// the application, as the dialog loads them at start-up and saves them on OK.
#pragma once

#include "platform/Expected.h"
#include "platform/text/String.h"

#include <optional>
#include <vector>

namespace tolvane {

struct StoredSettings {
    // The stored list as the loading leaves it: each item's ";" turned into "-".
    CString strExtList;
    std::vector<CString> extensions;  // the items, in their stored order
    std::optional<CString> strFolder; // the stored folder, where there is one
};

// The settings as stored; an error when the store cannot be opened or holds no extension list.
Expected<StoredSettings> LoadStoredSettings();

// The list as it is stored: every item followed by ";".
CString StoredExtList(const std::vector<CString>& extensions);

// Stores the list and the folder; an error, storing nothing, when the store cannot be opened.
Status SaveStoredSettings(const CString& strExtList, const CString& strFolder);

// The list a first start begins with.
std::vector<CString> DefaultExtensions();

} // namespace tolvane
