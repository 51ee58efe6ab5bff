// The per-user store of the settings on Windows: the registry key
// HKEY_CURRENT_USER\Software\<organisation>\<application>, its values of type REG_SZ. The
// same class, with the same members and the same answers, as the Linux store
// (platform/files/SettingsKey.h), so that the settings code is one for both systems.
//
// The key is opened (and made, with any key above it that is missing) by Create and let go of
// by Close; values set on the open key are written when it is closed, each in one step of the
// registry's own.
#pragma once

#include "platform/text/String.h"

#include <system_error>
#include <utility>
#include <vector>

namespace tolvane {

class SettingsKey {
public:
    SettingsKey() = default;
    ~SettingsKey();
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    // Opens the key with every right (KEY_ALL_ACCESS), creating it when it does not exist. Says
    // why when it cannot be used (the registry's error: access denied, ...).
    std::error_code Create(const char* pszOrganization, const char* pszApplication);
    // Reads a text value into an area of nCapacity bytes of the program's text (WTF-8),
    // terminating zero included, the text ending at its first zero. Says why not: the key is
    // not open (bad_file_descriptor), the value is absent (no_such_file_or_directory), is not
    // text (invalid_argument: a type other than REG_SZ and REG_EXPAND_SZ, or an odd number of
    // bytes), or needs more room than that (value_too_large). A value whose data has no
    // terminating zero ends where its data ends: nothing beyond the bytes the registry
    // returned is read.
    std::error_code QueryValue(const char* pszName, CString& rValue, int nCapacity);
    // Stores a text value (written when the key is closed); bad_file_descriptor when the key is
    // not open.
    std::error_code SetValue(const char* pszName, const CString& value);
    // Writes what was set, every value tried whatever became of the one before, and lets go of
    // the key. Says why the first that could not be written failed (illegal_byte_sequence for a
    // text that is no name Windows can hold, else the registry's error).
    std::error_code Close();

    // Where the key of that organisation and application is kept.
    static CString StorePath(const char* pszOrganization, const char* pszApplication);

private:
    void* m_hKey = nullptr; // HKEY
    std::vector<std::pair<CString, CString>> m_pending;
};

} // namespace tolvane
