// An environment variable set for the lifetime of the object (to a WTF-8 value), and put back
// as it was afterwards, unset where it was unset.
#pragma once

#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <optional>
#include <string>

namespace tolvane::test {

class ScopedVariable {
public:
    ScopedVariable(const wchar_t* pszName, const std::string& value) : m_pszName(pszName) {
        wchar_t old[32768];
        const DWORD nLength = ::GetEnvironmentVariableW(pszName, old, 32768);
        if (nLength > 0 && nLength < 32768) {
            m_old = std::wstring(old, nLength);
        }
        ::SetEnvironmentVariableW(pszName, Wtf8ToWide(value).value_or(L"").c_str());
    }
    ~ScopedVariable() { ::SetEnvironmentVariableW(m_pszName, m_old ? m_old->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* m_pszName;
    std::optional<std::wstring> m_old;
};

} // namespace tolvane::test
