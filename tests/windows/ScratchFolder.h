// A fresh folder of the suites' own on Wine's drive C: (under the user's temporary folder), for
// the real files the Win32 file layer is tried on, removed with all it holds when the test
// ends. Its helpers read and make files with Win32 calls of their own, through the
// extended-length form written out here, so that a check does not lean on the code under test.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::test {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's absolute path, WTF-8, without a trailing "\".
    const std::string& Path() const { return m_strPath; }
    // Path() + "\" + name.
    std::string operator/(std::string_view name) const;

    // Makes a file (relative to the folder, "\" between steps) holding text; false on failure.
    bool Write(std::string_view relative, std::string_view text) const;
    // What the file holds, nothing when it cannot be opened.
    std::optional<std::string> Read(std::string_view relative) const;
    bool MakeFolder(std::string_view relative) const;
    bool SetAttributes(std::string_view relative, unsigned long attributes) const;
    bool Remove(std::string_view relative) const;
    // The names in the folder (or in a folder in it), "." and ".." left out, sorted by their
    // bytes.
    std::vector<std::string> Names(std::string_view relative = {}) const;

    // Whether the file system takes a name with an unpaired surrogate in it: Windows does, Wine
    // does not (it keeps names as UTF-8 on the Unix side, which has no form for one).
    bool HoldsUnpairedSurrogates() const;

private:
    std::string m_strPath;
};

// Sets an environment variable of this process (which children inherit) for a test's time
// (nothing: unset), and puts it back as it was.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* pszName, std::optional<std::string> value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* m_pszName;
    std::optional<std::wstring> m_old;
};

// The extended-length form of an absolute WTF-8 path, made here without the code under test:
// the path is expected to be in its final form already (no "." or ".." steps, no "/").
std::wstring Extended(std::string_view absolute);

} // namespace tolvane::test
