// The per-user store of the settings: a key of named text values, the same class with the same
// answers on both systems, so that the settings code is one.
//
// On Linux the key is kept in the file $XDG_CONFIG_HOME/<organisation>/<application>.conf
// (~/.config when the variable is unset or not an absolute path), found afresh at every opening;
// nothing but that one file is read. Values set on an open key are written when it is closed, all
// of them in one go: the new file is written beside the old one, read back, and only then renamed
// over it, so the file on disk is always either the old one or the new one in full, and the last
// writer decides.
//
// On Windows it is the registry key HKEY_CURRENT_USER\Software\<organisation>\<application>,
// its values of type REG_SZ: opened (and made, with any key above it that is missing) by Create,
// each value set written when the key is closed, in one step of the registry's own.
#pragma once

#include "platform/text/String.h"

#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace tolvane {

class SettingsKey {
public:
    SettingsKey();
    ~SettingsKey();
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    // Opens the key, creating it when it does not exist. Says why when it cannot be used: its
    // folder cannot be made (the error of that), something other than a file is in its place
    // (is_a_directory, invalid_argument), or the file may not be read (permission_denied).
    std::error_code Create(const char* pszOrganization, const char* pszApplication);
    // Reads a text value into an area of nCapacity bytes, terminating zero included. Says why
    // not: the key is not open (bad_file_descriptor), the file holding it cannot be read or
    // parsed (io_error), the value is absent (no_such_file_or_directory), is not text
    // (invalid_argument), or needs more room than that (value_too_large).
    std::error_code QueryValue(const char* pszName, CString& rValue, int nCapacity);
    // Stores a text value (written when the key is closed); bad_file_descriptor when the key is
    // not open.
    std::error_code SetValue(const char* pszName, const CString& value);
    // Writes what was set and lets go of the key. Says why when something was set and could
    // not be written (io_error; too_many_symbolic_link_levels for a loop of links); the stored
    // values are then those from before.
    std::error_code Close();

    // Where the key of that organisation and application is kept.
    static CString StorePath(const char* pszOrganization, const char* pszApplication);

private:
    // What the system keeps the open key in (a file on Linux, a key of the registry on Windows);
    // null while the key is not open.
    struct Store;
    std::unique_ptr<Store> m_pStore;
    std::vector<std::pair<CString, CString>> m_pending;
};

} // namespace tolvane
