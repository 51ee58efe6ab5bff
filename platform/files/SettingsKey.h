// The per-user store of the settings: a key of named text values, kept in the file
// $XDG_CONFIG_HOME/<organisation>/<application>.conf (~/.config when the variable is unset or
// not an absolute path), found afresh at every opening. Nothing but that one file is read.
//
// Values set on an open key are written when it is closed, all of them in one go: the new file
// is written beside the old one, read back, and only then renamed over it, so the file on disk
// is always either the old one or the new one in full, and the last writer decides.
#pragma once

#include "platform/Types.h"
#include "platform/text/String.h"

#include <memory>
#include <utility>
#include <vector>

class QSettings;

namespace tolvane {

namespace store {
class FreshName;
}

class SettingsKey {
public:
    SettingsKey();
    ~SettingsKey();
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    // Opens the key, creating it when it does not exist. FALSE when it cannot be used.
    BOOL Create(const char* pszOrganization, const char* pszApplication);
    // Reads a text value into an area of nCapacity bytes, terminating zero included. FALSE when
    // the value is absent, is not text, needs more room than that, or the file holding the key
    // cannot be read or parsed.
    BOOL QueryValue(const char* pszName, CString& rValue, int nCapacity);
    // Stores a text value (written when the key is closed). FALSE when the key is not open.
    BOOL SetValue(const char* pszName, const CString& value);
    // Writes what was set and lets go of the key. FALSE when something was set and could not
    // be written; the stored values are then those from before.
    BOOL Close();

    // Where the key of that organisation and application is kept.
    static CString StorePath(const char* pszOrganization, const char* pszApplication);

private:
    BOOL WritePending();

    CString m_strPath;
    // The name the file is read by (see the source), kept while the reader lives.
    std::unique_ptr<store::FreshName> m_pReadName;
    std::unique_ptr<QSettings> m_pSettings;
    std::vector<std::pair<CString, CString>> m_pending;
};

} // namespace tolvane
