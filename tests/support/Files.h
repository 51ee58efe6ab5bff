// File-system helpers of the suites: the working folder, the immutable flag, folders filled
// with numbered files, whole files written, and environment variables for a while.
#pragma once

#include "platform/Expected.h"
#include "platform/files/UniqueFd.h"
#include "support/Fixtures.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::test {

// A folder held open for calls relative to it, closed with the object; get() is -1 when it
// could not be opened.
class FolderFd : public UniqueFd {
public:
    explicit FolderFd(const std::string& path);
};

// The names in a folder but "." and "..", sorted, as the system lists them; what the system
// said when the folder cannot be read.
Expected<std::vector<std::string>> ReadNames(const std::string& folder);

// The same of a folder the test expects to read: the test fails, and no names come, when it
// cannot be.
std::vector<std::string> NamesIn(const std::string& folder);

// Goes into a folder for the lifetime of the object and back to the one before. Without a
// path, into a fresh temporary folder of its own (removed afterwards). ok() is false when the
// folder could not be entered.
class ScopedWorkingFolder {
public:
    ScopedWorkingFolder();
    explicit ScopedWorkingFolder(const std::string& path);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    bool ok() const { return m_bOk; }
    // The folder gone into.
    const std::string& path() const { return m_path; }

private:
    void enter(const std::string& path);

    std::unique_ptr<TempFolder> m_pOwn;
    std::string m_path;
    int m_old = -1; // the folder before, held open so that it is found again by any path
    bool m_bOk = false;
};

// Sets or clears the immutable flag (chattr +i) of a file or folder, through FS_IOC_SETFLAGS.
// False when the file system or the rights refuse it.
bool SetImmutable(const std::string& path, bool bOn);

// A file or folder made immutable for the lifetime of the object, and mutable again after.
// set() is false when the flag could not be set (nothing is undone then).
class ScopedImmutable {
public:
    explicit ScopedImmutable(const std::string& path);
    ~ScopedImmutable();
    ScopedImmutable(const ScopedImmutable&) = delete;
    ScopedImmutable& operator=(const ScopedImmutable&) = delete;
    bool set() const { return m_bSet; }

private:
    std::string m_path;
    bool m_bSet;
};

// Writes a whole file; false when it cannot be written or closed.
bool WriteFile(const std::string& path, const std::string& content);

// Writes the files name(i) into folder for i from nFirst to nLast, each holding content(i), or
// without a content function what TempFolder::write puts in ("content of <name>"). False, with
// a test failure naming the file, when one cannot be written.
bool FillFolder(const std::string& folder, int nFirst, int nLast,
                const std::function<std::string(int)>& name,
                const std::function<std::string(int)>& content = {});

// Writes the named files into folder, each holding content(name). False, with a test failure
// naming the file, when one cannot be written.
bool WriteFiles(const std::string& folder, const std::vector<std::string>& names,
                const std::function<std::string(const std::string&)>& content);

// An environment variable set for the lifetime of the object, then as it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_bHad = false;
};

} // namespace tolvane::test
