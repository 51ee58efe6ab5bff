// Fixtures shared by the suites: real temporary folders and a private settings home.
#pragma once

#include "platform/text/String.h"

#include <map>
#include <string>
#include <vector>

namespace tolvane::test {

// A fresh folder under the system's temp folder (or under `parent`), removed with all it
// holds when the object goes. Files are written and read by raw byte names.
class TempFolder {
public:
    explicit TempFolder(const std::string& parent = {});
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    CString cpath() const { return CString(m_path); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file; its content defaults to its name, so that contents can be traced.
    void write(const std::string& name, const std::string& content);
    void write(const std::string& name) { write(name, "content of " + name); }
    void mkdir(const std::string& name);
    void symlink(const std::string& target, const std::string& name);
    bool exists(const std::string& name) const;
    std::string read(const std::string& name) const;

    // Names of the entries (not "." and ".."), sorted by bytes.
    std::vector<std::string> names() const;
    // name -> content for every regular file.
    std::map<std::string, std::string> contents() const;

private:
    std::string m_path;
};

// Points XDG_CONFIG_HOME at a fresh folder for the lifetime of the object and restores it;
// XDG_STATE_HOME, where the journals of the runs are kept, likewise at <home>/state.
class ScopedConfigHome {
public:
    ScopedConfigHome();
    ~ScopedConfigHome();
    const std::string& path() const { return m_folder.path(); }
    // The file the settings store writes: <home>/Corvell Software/Hexmoor.conf
    std::string settingsFile() const;
    // The state home, and the newest journal a run wrote in it (<home>/state/tolvane/run-...;
    // empty when there is none).
    std::string stateHome() const { return m_folder.path() + "/state"; }
    std::string journalFile() const;

private:
    TempFolder m_folder;
    std::string m_old;
    bool m_hadOld = false;
    std::string m_oldState;
    bool m_hadOldState = false;
};

} // namespace tolvane::test
