// The per-user store of the settings: a key of named text values. On Windows it is the
// registry key HKEY_CURRENT_USER\SOFTWARE\<organisation>\<application>; elsewhere the file
// $XDG_CONFIG_HOME/<organisation>/<application>.conf (~/.config when the variable is unset),
// found afresh at every opening and written atomically when the key is closed.
#pragma once

#include "platform/String.h"
#include "platform/Types.h"

#include <memory>

class QSettings;

class CSettingsKey {
public:
    CSettingsKey();
    ~CSettingsKey();
    CSettingsKey(const CSettingsKey&) = delete;
    CSettingsKey& operator=(const CSettingsKey&) = delete;

    // Opens the key, creating it when it does not exist. FALSE when it cannot be used.
    BOOL Create(const char* pszOrganization, const char* pszApplication);
    // Reads a text value into an area of nCapacity bytes, terminating zero included. FALSE when
    // the value is absent, is not text, or needs more room than that.
    BOOL QueryValue(const char* pszName, CString& rValue, int nCapacity);
    // Stores a text value. FALSE when the key is not open.
    BOOL SetValue(const char* pszName, const CString& value);
    // Writes what was set and lets go of the key.
    void Close();

    // Where the key of that organisation and application is kept.
    static CString StorePath(const char* pszOrganization, const char* pszApplication);

private:
    std::unique_ptr<QSettings> m_pSettings;
};
