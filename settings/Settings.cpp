#include "settings/Settings.h"

#include "platform/files/SettingsKey.h"

namespace tolvane {

namespace {

constexpr const char* kOrganization = "Corvell Software";
constexpr const char* kApplication = "Hexmoor";
// Each value is read into an area of this many bytes, its terminating zero included.
constexpr int kValueCapacity = 256;

} // namespace

Expected<StoredSettings> LoadStoredSettings() {
    SettingsKey key;
    if (const std::error_code error = key.Create(kOrganization, kApplication)) {
        return Error(error, "the settings cannot be opened");
    }
    CString strText;
    if (const std::error_code error = key.QueryValue("FileExts", strText, kValueCapacity)) {
        key.Close();
        return Error(error, "the settings hold no extension list");
    }
    StoredSettings stored;
    stored.strExtList = strText;
    // Every item ends with ";"; what follows the last one is not an item.
    int nStart = 0;
    for (;;) {
        int nSeparator = stored.strExtList.Find(';');
        if (nSeparator < 0) {
            break;
        }
        stored.extensions.push_back(stored.strExtList.Mid(nStart, nSeparator - nStart));
        nStart = nSeparator + 1;
        stored.strExtList.SetAt(nSeparator, '-');
    }
    CString strFolder;
    if (!key.QueryValue("FolderPath", strFolder, kValueCapacity)) {
        stored.strFolder = strFolder;
    }
    key.Close();
    return stored;
}

CString StoredExtList(const std::vector<CString>& extensions) {
    CString strList;
    for (const CString& strItem : extensions) {
        strList += strItem;
        strList += ";";
    }
    return strList;
}

Status SaveStoredSettings(const CString& strExtList, const CString& strFolder) {
    SettingsKey key;
    if (const std::error_code error = key.Create(kOrganization, kApplication)) {
        return Error(error, "the settings cannot be opened");
    }
    key.SetValue("FileExts", strExtList);
    key.SetValue("FolderPath", strFolder);
    key.Close();
    return {};
}

std::vector<CString> DefaultExtensions() {
    return {"jpg", "bmp", "gif", "tga", "tif", "png"};
}

} // namespace tolvane
