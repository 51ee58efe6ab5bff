// The user's homes on Windows: %LOCALAPPDATA% and %APPDATA% as the test sets them, the shell's
// known folders where a variable is not given, and the program's state folder in the local one.
#include "platform/files/UserHomes.h"

#include "platform/files/windows/WideNames.h"

#include "ScratchFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using tolvane::test::ScopedVariable;
using tolvane::test::ScratchFolder;

namespace {

bool IsAbsoluteFolder(const std::string& path) {
    return path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
           (::GetFileAttributesW(tolvane::Wtf8ToWide(path).value_or(L"").c_str()) &
            FILE_ATTRIBUTE_DIRECTORY) != 0;
}

struct Home {
    const wchar_t* variable;
    std::function<std::string()> take;
};

const Home kHomes[] = {
    {L"LOCALAPPDATA", tolvane::StateHome},
    {L"APPDATA", tolvane::ConfigHome},
};

TEST(UserHomesTest, AHomeIsItsVariableWhereItIsAnAbsolutePath) {
    const ScratchFolder folder;
    for (const Home& home : kHomes) {
        const ScopedVariable given(home.variable, folder.Path());
        EXPECT_EQ(home.take(), folder.Path());
    }
}

TEST(UserHomesTest, AVariableNotGivenLeavesTheKnownFolder) {
    const std::optional<std::string> notGiven[] = {std::nullopt, std::string(), "relative\\state",
                                                   "C:drive-relative"};
    for (const Home& home : kHomes) {
        for (const std::optional<std::string>& value : notGiven) {
            SCOPED_TRACE(value.value_or("(unset)"));
            const ScopedVariable given(home.variable, value);
            const std::string taken = home.take();
            EXPECT_TRUE(IsAbsoluteFolder(taken)) << taken;
        }
    }
}

TEST(UserHomesTest, TheProgramsStateFolderIsInTheLocalHome) {
    const ScratchFolder folder;
    const ScopedVariable given(L"LOCALAPPDATA", folder.Path());
    EXPECT_EQ(tolvane::ProgramStateFolder(), folder.Path() + "\\Tolvane");
}

} // namespace
