// The settings store on its own: why a key or a value cannot be used, as the layer above is told
// it. The dialog's use of it is tested in tests/settings.
#include "platform/files/SettingsKey.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using tolvane::test::ScopedConfigHome;

namespace {

constexpr const char* kOrganization = "Corvell Software";
constexpr const char* kApplication = "Hexmoor";

void WriteFile(const std::string& path, const std::string& content) {
    ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
    std::ofstream(path, std::ios::binary) << content;
}

TEST(SettingsKeyTest, AKeyNotOpenHoldsNothing) {
    ScopedConfigHome home;
    tolvane::SettingsKey key;
    CString strValue = "kept";
    EXPECT_EQ(key.QueryValue("FileExts", strValue, 256), std::errc::bad_file_descriptor);
    EXPECT_EQ(strValue.str(), "kept");
    EXPECT_EQ(key.SetValue("FileExts", "jpg;"), std::errc::bad_file_descriptor);
    EXPECT_EQ(key.Close(), std::error_code());
}

TEST(SettingsKeyTest, WhyAValueCannotBeRead) {
    ScopedConfigHome home;
    WriteFile(home.settingsFile(), "[General]\nText=abc\nList=a, b\nLong=" + std::string(300, 'x') +
                                       "\nFull=" + std::string(255, 'y') + "\n");
    tolvane::SettingsKey key;
    ASSERT_EQ(key.Create(kOrganization, kApplication), std::error_code());
    struct Case {
        const char* name;
        std::error_code error;
        std::string value; // what the value reads as, when it can be read
    };
    const Case cases[] = {
        {"Text", {}, "abc"},
        {"Full", {}, std::string(255, 'y')}, // with its zero, exactly the room there is
        {"Missing", std::make_error_code(std::errc::no_such_file_or_directory), ""},
        {"List", std::make_error_code(std::errc::invalid_argument), ""},
        {"Long", std::make_error_code(std::errc::value_too_large), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString strValue;
        EXPECT_EQ(key.QueryValue(c.name, strValue, 256), c.error);
        EXPECT_EQ(strValue.str(), c.value);
    }
}

TEST(SettingsKeyTest, AFileThatCannotBeParsedHoldsNoValue) {
    ScopedConfigHome home;
    WriteFile(home.settingsFile(), "[General\nFileExts=\"jpg;\"\n");
    tolvane::SettingsKey key;
    ASSERT_EQ(key.Create(kOrganization, kApplication), std::error_code());
    CString strValue;
    EXPECT_EQ(key.QueryValue("FileExts", strValue, 256), std::errc::io_error);
}

TEST(SettingsKeyTest, WhatIsSetIsWrittenOnClose) {
    ScopedConfigHome home;
    {
        tolvane::SettingsKey key;
        ASSERT_EQ(key.Create(kOrganization, kApplication), std::error_code());
        EXPECT_EQ(key.SetValue("FolderPath", "/data/photos"), std::error_code());
        EXPECT_EQ(key.Close(), std::error_code());
    }
    tolvane::SettingsKey key;
    ASSERT_EQ(key.Create(kOrganization, kApplication), std::error_code());
    CString strValue;
    EXPECT_EQ(key.QueryValue("FolderPath", strValue, 256), std::error_code());
    EXPECT_EQ(strValue.str(), "/data/photos");
}

TEST(SettingsKeyTest, WhyAKeyCannotBeOpened) {
    struct Case {
        const char* title;
        void (*place)(const ScopedConfigHome& home);
        std::errc error;
    };
    const Case cases[] = {
        {"a folder in the file's place",
         [](const ScopedConfigHome& home) {
             ::mkdir((home.path() + "/" + kOrganization).c_str(), 0755);
             ::mkdir(home.settingsFile().c_str(), 0755);
         },
         std::errc::is_a_directory},
        {"a file in the folder's place",
         [](const ScopedConfigHome& home) {
             std::ofstream(home.path() + "/" + kOrganization) << "in the way";
         },
         std::errc::file_exists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ScopedConfigHome home;
        c.place(home);
        tolvane::SettingsKey key;
        EXPECT_EQ(key.Create(kOrganization, kApplication), c.error);
        EXPECT_EQ(key.SetValue("FileExts", "jpg;"), std::errc::bad_file_descriptor);
    }
}

TEST(SettingsKeyTest, ALoopOfLinksCannotBeWritten) {
    ScopedConfigHome home;
    ::mkdir((home.path() + "/" + kOrganization).c_str(), 0755);
    ASSERT_EQ(::symlink("Hexmoor.conf", home.settingsFile().c_str()), 0);
    tolvane::SettingsKey key;
    ASSERT_EQ(key.Create(kOrganization, kApplication), std::error_code());
    EXPECT_EQ(key.SetValue("FileExts", "jpg;"), std::error_code());
    EXPECT_EQ(key.Close(), std::errc::too_many_symbolic_link_levels);
}

} // namespace
