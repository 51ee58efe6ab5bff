// The fixed seams on Windows: the boxes carry the program's file name, and a box nobody can see
// is refused as on Linux. (The sound is not tried here: PlaySoundW, asked to play in the
// background, answers success before it looks for the alias, on Wine for every alias, so a test
// could see neither the sound nor its fallback.)
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RootSeamsTest, TheBoxesCarryTheProgramsFileName) {
    // The suite's own file, tolvane_win32_tests.exe, without its folder and ".exe".
    EXPECT_EQ(std::string(AfxGetAppName().GetString()), "tolvane_win32_tests");
}

TEST(RootSeamsTest, ABoxNobodyCanSeeIsRefusedAndItsTextWritten) {
    tolvane::SetMessageBoxWindow({});
    const struct {
        UINT type;
        int answer;
    } cases[] = {{MB_YESNO, IDNO}, {MB_OKCANCEL, IDCANCEL}, {MB_OK, IDOK}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(AfxMessageBox("Rename 3 files?", c.type), c.answer) << "type " << c.type;
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_NE(written.find("tolvane_win32_tests: Rename 3 files?"), std::string::npos)
            << written;
    }
}

} // namespace
