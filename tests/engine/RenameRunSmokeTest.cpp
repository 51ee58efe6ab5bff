/*
 * Drives one rename run from the filled-in form to the renamed files, with handlers standing in
 * for the message box and the sound. The typed folder and prefix must reach the dialog's fields,
 * the click on Rename then asks once and gets Yes, and the files' contents show which file got
 * which number.
 */
#include "engine/RenameDlg.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using tolvane::test::ScopedConfigHome;
using tolvane::test::TempFolder;

TEST(RenameRunSmoke, RenamesListedFilesWithPrefixAndNumbers) {
    ScopedConfigHome home;
    TempFolder folder;
    folder.write("IMG_2.JPG");
    folder.write("IMG_10.JPG");
    folder.write("notes.txt");
    std::vector<CString> boxes;
    std::vector<CString> sounds;
    SetMessageBoxHandler([&](const CString& text, unsigned) {
        boxes.push_back(text);
        return IDYES;
    });
    SetSoundHandler([&](const CString& alias) { sounds.push_back(alias); });
    {
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        static_cast<CWnd*>(dlg.GetDlgItem(IDC_FOLDER))->SetWindowText(folder.cpath());
        static_cast<CWnd*>(dlg.GetDlgItem(IDC_PREFIX))->SetWindowText("Trip");
        EXPECT_EQ(dlg.m_strFolder, folder.cpath());
        EXPECT_EQ(dlg.m_strPrefix, "Trip");
        static_cast<CButton*>(dlg.GetDlgItem(IDC_RENAME))->Click();
    }
    SetMessageBoxHandler({});
    SetSoundHandler({});
    ASSERT_EQ(boxes.size(), 1u);
    // Only the two .JPG files count, as notes.txt is outside the scope a fresh configuration
    // gives. IMG_2 gets 1 and IMG_10 gets 2, because digits are compared as numbers.
    EXPECT_EQ(boxes[0], "Total files to rename: 2    Folder: " + folder.cpath() +
                            "     New name format: Trip + 1\n       Begin renaming?");
    auto files = folder.contents();
    EXPECT_EQ(files["Trip1.JPG"], "content of IMG_2.JPG");
    EXPECT_EQ(files["Trip2.JPG"], "content of IMG_10.JPG");
    EXPECT_EQ(files["notes.txt"], "content of notes.txt");
    EXPECT_EQ(files.size(), 3u);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0], "SystemEnd");
}
