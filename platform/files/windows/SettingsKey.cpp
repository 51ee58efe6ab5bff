#include "platform/files/SettingsKey.h"

#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"

#include <windows.h>

#include <string>

namespace tolvane {

namespace {

// The key's path under HKEY_CURRENT_USER.
std::wstring SubKey(const char* pszOrganization, const char* pszApplication) {
    Expected<std::wstring> organization = Wtf8ToWide(pszOrganization);
    Expected<std::wstring> application = Wtf8ToWide(pszApplication);
    if (!organization || !application) {
        return {};
    }
    return L"Software\\" + *organization + L"\\" + *application;
}

bool IsText(DWORD nType) {
    return nType == REG_SZ || nType == REG_EXPAND_SZ;
}

} // namespace

struct SettingsKey::Store {
    explicit Store(HKEY h) : hKey(h) {}
    ~Store() { ::RegCloseKey(hKey); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    HKEY hKey;
};

SettingsKey::SettingsKey() = default;

SettingsKey::~SettingsKey() {
    Close();
}

CString SettingsKey::StorePath(const char* pszOrganization, const char* pszApplication) {
    return CString("HKEY_CURRENT_USER\\Software\\") + pszOrganization + "\\" + pszApplication;
}

std::error_code SettingsKey::Create(const char* pszOrganization, const char* pszApplication) {
    Close();
    const std::wstring path = SubKey(pszOrganization, pszApplication);
    if (path.empty()) {
        return std::make_error_code(std::errc::illegal_byte_sequence);
    }
    HKEY hKey = nullptr;
    const LSTATUS nResult =
        ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &hKey, nullptr);
    if (nResult != ERROR_SUCCESS) {
        return Win32Code(static_cast<std::uint32_t>(nResult));
    }
    m_pStore = std::make_unique<Store>(hKey);
    return {};
}

std::error_code SettingsKey::QueryValue(const char* pszName, CString& rValue, int nCapacity) {
    if (!m_pStore) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    Expected<std::wstring> name = Wtf8ToWide(pszName);
    if (!name) {
        return name.error().code;
    }
    if (nCapacity <= 0) {
        return std::make_error_code(std::errc::value_too_large);
    }
    // A text of nCapacity - 1 bytes of ours has at most that many UTF-16 units, so data that
    // does not fit twice the capacity cannot fit the area either.
    std::wstring units(static_cast<size_t>(nCapacity), L'\0');
    DWORD nType = REG_NONE;
    DWORD nBytes = static_cast<DWORD>(units.size() * sizeof(wchar_t));
    const LSTATUS nResult = ::RegQueryValueExW(m_pStore->hKey, name->c_str(), nullptr, &nType,
                                               reinterpret_cast<BYTE*>(units.data()), &nBytes);
    if (nResult == ERROR_FILE_NOT_FOUND) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (nResult == ERROR_MORE_DATA) {
        return std::make_error_code(std::errc::value_too_large);
    }
    if (nResult != ERROR_SUCCESS) {
        return Win32Code(static_cast<std::uint32_t>(nResult));
    }
    // Numbers, lists, bytes, and whatever is not whole UTF-16 units, are not text.
    if (!IsText(nType) || nBytes % sizeof(wchar_t) != 0) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // Only the units the registry returned; their terminating zero, where there is one, is
    // not part of the text.
    units.resize(nBytes / sizeof(wchar_t));
    if (!units.empty() && units.back() == L'\0') {
        units.pop_back();
    }
    // The whole value has to fit, its terminating zero included, as in a read into a fixed
    // area; only then does the text end at its first zero.
    std::string text = WideToWtf8(units);
    if (text.size() + 1 > static_cast<size_t>(nCapacity)) {
        return std::make_error_code(std::errc::value_too_large);
    }
    const size_t nZero = text.find('\0');
    if (nZero != std::string::npos) {
        text.resize(nZero);
    }
    rValue = CString(std::move(text));
    return {};
}

std::error_code SettingsKey::SetValue(const char* pszName, const CString& value) {
    if (!m_pStore) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    for (auto& entry : m_pending) {
        if (entry.first == pszName) {
            entry.second = value;
            return {};
        }
    }
    m_pending.emplace_back(pszName, value);
    return {};
}

std::error_code SettingsKey::Close() {
    if (!m_pStore) {
        m_pending.clear();
        return {};
    }
    std::error_code first;
    for (const auto& [strName, strValue] : m_pending) {
        Expected<std::wstring> name = Wtf8ToWide(strName.str());
        Expected<std::wstring> value = Wtf8ToWide(strValue.str());
        std::error_code error;
        if (!name || !value) {
            error = std::make_error_code(std::errc::illegal_byte_sequence);
        } else {
            // The units and their terminating zero.
            const DWORD nBytes = static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t));
            const LSTATUS nResult =
                ::RegSetValueExW(m_pStore->hKey, name->c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value->c_str()), nBytes);
            error = nResult == ERROR_SUCCESS ? std::error_code{}
                                             : Win32Code(static_cast<std::uint32_t>(nResult));
        }
        if (error && !first) {
            first = error;
        }
    }
    m_pending.clear();
    m_pStore.reset();
    return first;
}

} // namespace tolvane
