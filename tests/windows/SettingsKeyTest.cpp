// The settings key in the registry: HKEY_CURRENT_USER\Software\Corvell Software\Hexmoor, its
// values of type REG_SZ, read into an area of 256 bytes with every bound: a value without its
// terminating zero, a value of another type, one longer than the area.
//
// Each test has a HKEY_CURRENT_USER of its own: a fresh key that stands in for it
// (RegOverridePredefKey), removed afterwards, so that no test sees another's values and a run
// on a real machine leaves the user's own settings alone.
#include "platform/files/SettingsKey.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

using namespace std::string_literals;
using tolvane::SettingsKey;

namespace {

constexpr const char* kOrganization = "Corvell Software";
constexpr const char* kApplication = "Hexmoor";
constexpr const wchar_t* kKeyPath = L"Software\\Corvell Software\\Hexmoor";
constexpr int kCapacity = 256;

class SettingsKeyTest : public testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> s_nCount{0};
        m_strStandIn = L"Software\\Tolvane tests\\" + std::to_wstring(::GetCurrentProcessId()) +
                       L"-" + std::to_wstring(++s_nCount);
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, m_strStandIn.c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &m_hStandIn, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, m_hStandIn), ERROR_SUCCESS);
    }
    void TearDown() override {
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (m_hStandIn) {
            ::RegCloseKey(m_hStandIn);
            ::RegDeleteTreeW(HKEY_CURRENT_USER, m_strStandIn.c_str());
            // Goes only when no other run's stand-in is left in it.
            ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tolvane tests");
        }
    }

    // Puts a value into the key as another tool might: any type, any bytes.
    void PutRaw(const wchar_t* name, DWORD nType, const void* data, DWORD nBytes) {
        HKEY hKey = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(::RegSetValueExW(hKey, name, 0, nType, static_cast<const BYTE*>(data), nBytes),
                  ERROR_SUCCESS);
        ::RegCloseKey(hKey);
    }
    void PutText(const wchar_t* name, const std::wstring& units) {
        PutRaw(name, REG_SZ, units.c_str(), static_cast<DWORD>(units.size() * sizeof(wchar_t)));
    }

    struct Raw {
        DWORD nType = REG_NONE;
        std::vector<BYTE> bytes;
    };
    // A value as the registry holds it; the test stops where there is none.
    Raw GetRaw(const wchar_t* name) {
        Raw raw;
        HKEY hKey = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
            ADD_FAILURE() << "no key";
            return raw;
        }
        DWORD nBytes = 0;
        EXPECT_EQ(::RegQueryValueExW(hKey, name, nullptr, &raw.nType, nullptr, &nBytes),
                  ERROR_SUCCESS);
        raw.bytes.resize(nBytes);
        EXPECT_EQ(::RegQueryValueExW(hKey, name, nullptr, &raw.nType, raw.bytes.data(), &nBytes),
                  ERROR_SUCCESS);
        ::RegCloseKey(hKey);
        return raw;
    }
    bool KeyExists() {
        HKEY hKey = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
            return false;
        }
        ::RegCloseKey(hKey);
        return true;
    }

    std::wstring m_strStandIn;
    HKEY m_hStandIn = nullptr;
};

std::vector<BYTE> BytesOf(const std::wstring& units) {
    const auto* p = reinterpret_cast<const BYTE*>(units.c_str());
    return {p, p + (units.size() + 1) * sizeof(wchar_t)};
}

TEST_F(SettingsKeyTest, AFirstOpeningMakesTheKey) {
    ASSERT_FALSE(KeyExists());
    SettingsKey key;
    ASSERT_FALSE(key.Create(kOrganization, kApplication));
    EXPECT_TRUE(KeyExists());
    CString value;
    EXPECT_EQ(key.QueryValue("FileExts", value, kCapacity), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(key.Close());
}

TEST_F(SettingsKeyTest, WritesBothValuesAsText) {
    {
        SettingsKey key;
        ASSERT_FALSE(key.Create(kOrganization, kApplication));
        EXPECT_FALSE(key.SetValue("FileExts", "bmp;gif;jpg;png;tga;tif;"));
        EXPECT_FALSE(key.SetValue("FolderPath", "C:\\"));
        // Nothing is written before the key is closed.
        CString value;
        EXPECT_EQ(key.QueryValue("FolderPath", value, kCapacity),
                  std::errc::no_such_file_or_directory);
        ASSERT_FALSE(key.Close());
    }
    // REG_SZ, the text and its terminating zero.
    const Raw exts = GetRaw(L"FileExts");
    EXPECT_EQ(exts.nType, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(exts.bytes, BytesOf(L"bmp;gif;jpg;png;tga;tif;"));
    const Raw folder = GetRaw(L"FolderPath");
    EXPECT_EQ(folder.nType, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(folder.bytes, BytesOf(L"C:\\"));

    SettingsKey key;
    ASSERT_FALSE(key.Create(kOrganization, kApplication));
    CString value;
    ASSERT_FALSE(key.QueryValue("FileExts", value, kCapacity));
    EXPECT_EQ(value.str(), "bmp;gif;jpg;png;tga;tif;");
    ASSERT_FALSE(key.QueryValue("FolderPath", value, kCapacity));
    EXPECT_EQ(value.str(), "C:\\");
}

TEST_F(SettingsKeyTest, TextsComeBackAsWritten) {
    const std::vector<std::string> texts = {"",
                                            "C:\\Trips",
                                            "caf\xC3\xA9;\xF0\x9F\x98\x80;",
                                            "D:\\lone-\xED\xA0\x80",
                                            std::string(255, 'x'),
                                            "a\0b"s};
    for (const std::string& text : texts) {
        {
            SettingsKey key;
            ASSERT_FALSE(key.Create(kOrganization, kApplication));
            EXPECT_FALSE(key.SetValue("FolderPath", text));
            ASSERT_FALSE(key.Close()) << text;
        }
        SettingsKey key;
        ASSERT_FALSE(key.Create(kOrganization, kApplication));
        CString value;
        ASSERT_FALSE(key.QueryValue("FolderPath", value, kCapacity)) << text;
        // The text ends at its first zero.
        EXPECT_EQ(value.str(), text.substr(0, text.find('\0'))) << text;
    }
}

struct BadValue {
    const char* what;
    DWORD nType;
    std::vector<BYTE> bytes;
    std::errc expected; // std::errc{} where the value reads
    std::string text;   // what it reads as, then
};

std::vector<BYTE> Units(const std::wstring& units, bool bWithZero) {
    const auto* p = reinterpret_cast<const BYTE*>(units.data());
    return {p, p + (units.size() + (bWithZero ? 1 : 0)) * sizeof(wchar_t)};
}

class SettingsKeyBadValues : public SettingsKeyTest,
                             public testing::WithParamInterface<BadValue> {};

TEST_P(SettingsKeyBadValues, ReadsOnlyWhatTheRegistryReturned) {
    const BadValue& c = GetParam();
    PutRaw(L"FileExts", c.nType, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    PutText(L"FolderPath", L"D:\\kept");
    SettingsKey key;
    ASSERT_FALSE(key.Create(kOrganization, kApplication));
    CString value("unchanged");
    const std::error_code error = key.QueryValue("FileExts", value, kCapacity);
    if (c.expected == std::errc{}) {
        ASSERT_FALSE(error) << c.what << ": " << error.message();
        EXPECT_EQ(value.str(), c.text) << c.what;
    } else {
        EXPECT_EQ(error, c.expected) << c.what << ": " << error.message();
        EXPECT_EQ(value.str(), "unchanged") << c.what;
    }
    // A bad value of one name leaves the other one readable, with the full area.
    ASSERT_FALSE(key.QueryValue("FolderPath", value, kCapacity)) << c.what;
    EXPECT_EQ(value.str(), "D:\\kept");
}

const std::wstring k255(255, L'x');
const std::wstring k256(256, L'x');
const std::wstring kAcute127(127, L'\u00E9'); // 254 bytes of UTF-8
const std::wstring kAcute128(128, L'\u00E9'); // 256 bytes of UTF-8
const DWORD kNumber = 42;

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsKeyBadValues,
    testing::Values(
        BadValue{"text and its zero", REG_SZ, Units(L"jpg;png;", true), {}, "jpg;png;"},
        BadValue{
            "text without its terminating zero", REG_SZ, Units(L"jpg;png;", false), {}, "jpg;png;"},
        BadValue{"text with a zero inside", REG_SZ, Units(L"jpg;\0png;"s, true), {}, "jpg;"},
        BadValue{"the empty text", REG_SZ, Units(L"", true), {}, ""},
        BadValue{"no bytes at all", REG_SZ, {}, {}, ""},
        BadValue{"text to expand, taken as it stands",
                 REG_EXPAND_SZ,
                 Units(L"%TEMP%;", true),
                 {},
                 "%TEMP%;"},
        BadValue{"a lone surrogate", REG_SZ, Units(L"a\xD800;"s, true), {}, "a\xED\xA0\x80;"},
        BadValue{"255 bytes and the zero: a full area",
                 REG_SZ,
                 Units(k255, true),
                 {},
                 std::string(255, 'x')},
        BadValue{
            "255 bytes without the zero", REG_SZ, Units(k255, false), {}, std::string(255, 'x')},
        BadValue{"254 bytes of two-byte characters",
                 REG_SZ,
                 Units(kAcute127, true),
                 {},
                 [] {
                     std::string s;
                     for (int i = 0; i < 127; ++i) {
                         s += "\xC3\xA9";
                     }
                     return s;
                 }()},
        BadValue{"256 bytes", REG_SZ, Units(k256, true), std::errc::value_too_large, ""},
        BadValue{"256 bytes without the zero, filling the registry's read", REG_SZ,
                 Units(k256, false), std::errc::value_too_large, ""},
        BadValue{"256 bytes of two-byte characters, in 128 units", REG_SZ, Units(kAcute128, true),
                 std::errc::value_too_large, ""},
        BadValue{"far longer than the area", REG_SZ, Units(std::wstring(100000, L'y'), true),
                 std::errc::value_too_large, ""},
        BadValue{"an odd number of bytes", REG_SZ, {'j', 0, 'p'}, std::errc::invalid_argument, ""},
        BadValue{"a number",
                 REG_DWORD,
                 {reinterpret_cast<const BYTE*>(&kNumber),
                  reinterpret_cast<const BYTE*>(&kNumber) + sizeof kNumber},
                 std::errc::invalid_argument,
                 ""},
        BadValue{
            "bytes", REG_BINARY, {'j', 0, 'p', 0, 'g', 0, 0, 0}, std::errc::invalid_argument, ""},
        BadValue{"a list of texts", REG_MULTI_SZ, Units(L"jpg\0png\0"s, true),
                 std::errc::invalid_argument, ""},
        BadValue{"no type", REG_NONE, Units(L"jpg;", true), std::errc::invalid_argument, ""}));

TEST_F(SettingsKeyTest, TheAreaCountsTheProgramsBytes) {
    PutText(L"FolderPath", L"C:\\Trips");
    SettingsKey key;
    ASSERT_FALSE(key.Create(kOrganization, kApplication));
    CString value;
    // "C:\Trips" and its zero are 9 bytes.
    EXPECT_EQ(key.QueryValue("FolderPath", value, 8), std::errc::value_too_large);
    ASSERT_FALSE(key.QueryValue("FolderPath", value, 9));
    EXPECT_EQ(value.str(), "C:\\Trips");
    EXPECT_EQ(key.QueryValue("FolderPath", value, 0), std::errc::value_too_large);
}

TEST_F(SettingsKeyTest, AKeyThatIsNotOpen) {
    SettingsKey key;
    CString value;
    EXPECT_EQ(key.QueryValue("FileExts", value, kCapacity), std::errc::bad_file_descriptor);
    EXPECT_EQ(key.SetValue("FileExts", "jpg;"), std::errc::bad_file_descriptor);
    EXPECT_FALSE(key.Close());
    ASSERT_FALSE(key.Create(kOrganization, kApplication));
    ASSERT_FALSE(key.Close());
    EXPECT_EQ(key.QueryValue("FileExts", value, kCapacity), std::errc::bad_file_descriptor);
}

TEST_F(SettingsKeyTest, EveryValueIsTriedWhateverBecameOfTheOneBefore) {
    PutText(L"FileExts", L"old;");
    SettingsKey key;
    ASSERT_FALSE(key.Create(kOrganization, kApplication));
    // Bytes that are no text Windows can hold cannot be written; the folder still is.
    EXPECT_FALSE(key.SetValue("FileExts", "\xFF;"));
    EXPECT_FALSE(key.SetValue("FolderPath", "E:\\Photos"));
    EXPECT_EQ(key.Close(), std::errc::illegal_byte_sequence);
    EXPECT_EQ(GetRaw(L"FileExts").bytes, BytesOf(L"old;"));
    EXPECT_EQ(GetRaw(L"FolderPath").bytes, BytesOf(L"E:\\Photos"));
}

TEST_F(SettingsKeyTest, TheLastValueSetIsTheOneWritten) {
    SettingsKey key;
    ASSERT_FALSE(key.Create(kOrganization, kApplication));
    EXPECT_FALSE(key.SetValue("FolderPath", "C:\\first"));
    EXPECT_FALSE(key.SetValue("FolderPath", "C:\\second"));
    ASSERT_FALSE(key.Close());
    EXPECT_EQ(GetRaw(L"FolderPath").bytes, BytesOf(L"C:\\second"));
}

TEST_F(SettingsKeyTest, StorePathNamesTheKey) {
    EXPECT_EQ(SettingsKey::StorePath(kOrganization, kApplication).str(),
              "HKEY_CURRENT_USER\\Software\\Corvell Software\\Hexmoor");
}

// The settings as the dialog loads and saves them, over the registry key: the list's items and
// the folder come back as saved, and a list the key cannot give leaves the caller its defaults.
TEST_F(SettingsKeyTest, TheSettingsComeBackAsSaved) {
    ASSERT_FALSE(tolvane::SaveStoredSettings("jpg;png;", "C:\\Users\\Public\\Pictures"));
    const tolvane::Expected<tolvane::StoredSettings> stored = tolvane::LoadStoredSettings();
    ASSERT_TRUE(stored) << stored.error().Words();
    EXPECT_EQ(stored->strExtList, "jpg-png-");
    EXPECT_EQ(stored->extensions, (std::vector<CString>{"jpg", "png"}));
    ASSERT_TRUE(stored->strFolder);
    EXPECT_EQ(*stored->strFolder, "C:\\Users\\Public\\Pictures");
    EXPECT_EQ(GetRaw(L"FileExts").nType, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(GetRaw(L"FolderPath").bytes, BytesOf(L"C:\\Users\\Public\\Pictures"));
}

TEST_F(SettingsKeyTest, AListTheKeyCannotGiveIsNoList) {
    const DWORD nNumber = 7;
    const std::wstring tooLong(300, L'x');
    const std::function<void()> puts[] = {
        [] {},                                                             // absent
        [&] { PutRaw(L"FileExts", REG_DWORD, &nNumber, sizeof nNumber); }, // another type
        [&] { PutText(L"FileExts", tooLong); },                            // longer than the area
    };
    for (const auto& put : puts) {
        put();
        const tolvane::Expected<tolvane::StoredSettings> stored = tolvane::LoadStoredSettings();
        EXPECT_FALSE(stored);
    }
}

TEST_F(SettingsKeyTest, AListWithoutItsZeroAndAFolderOfAnotherType) {
    // The list's units without a terminating zero, as another tool may write them; a number
    // where the folder should be.
    PutText(L"FileExts", L"tif;gif;");
    const DWORD nNumber = 1;
    PutRaw(L"FolderPath", REG_DWORD, &nNumber, sizeof nNumber);
    const tolvane::Expected<tolvane::StoredSettings> stored = tolvane::LoadStoredSettings();
    ASSERT_TRUE(stored) << stored.error().Words();
    EXPECT_EQ(stored->extensions, (std::vector<CString>{"tif", "gif"}));
    EXPECT_FALSE(stored->strFolder);
}

} // namespace
