// A folder named from outside the dialog on Windows (the command line, a drop): shown as the clean
// absolute path Windows itself reads, a file standing for its folder, and a path that does not
// exist shown exactly as given.
#include "platform/files/FolderFromOutside.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tolvane::test::ScratchFolder;

TEST(FolderFromOutsideTest, APathIsShownAsWindowsReadsIt) {
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.MakeFolder("Trip"));
    ASSERT_TRUE(scratch.MakeFolder("Trip\\Day 1"));
    ASSERT_TRUE(scratch.Write("Trip\\a.jpg", "a"));
    const std::string trip = scratch / "Trip";
    std::string slashed = trip;
    for (char& c : slashed) {
        c = c == '\\' ? '/' : c;
    }
    const struct {
        std::string given;
        std::string working;
        std::string shown;
    } cases[] = {
        {trip, "", trip},
        {trip + "\\", "", trip},
        {slashed + "//", "", trip},
        {trip + "\\.\\Day 1\\..", "", trip},
        {"Day 1", trip, trip + "\\Day 1"},
        {"..\\Trip", trip, trip},
        {trip + "\\a.jpg", "", trip}, // a file stands for its folder
        {"a.jpg", trip, trip},
        {trip + "\\gone", "", trip + "\\gone"}, // not there: as given
        {"gone\\..\\x", trip, "gone\\..\\x"},
        {"C:\\", "", "C:\\"},
        {"C:/", "", "C:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given + " from " + c.working);
        EXPECT_EQ(tolvane::FolderFromOutside(CString(c.given), CString(c.working)).str(), c.shown);
    }
    EXPECT_EQ(tolvane::FolderFromOutside(CString(), CString(trip)).str(), "");
}

TEST(FolderFromOutsideTest, ADropOfOneExistingPathIsItsFolder) {
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.MakeFolder("Trip"));
    ASSERT_TRUE(scratch.Write("Trip\\a.jpg", "a"));
    const std::string trip = scratch / "Trip";
    EXPECT_EQ(tolvane::FolderFromDrop({CString(trip)}).str(), trip);
    EXPECT_EQ(tolvane::FolderFromDrop({CString(trip + "\\a.jpg")}).str(), trip);
    EXPECT_EQ(tolvane::FolderFromDrop({CString(trip), CString(trip)}).str(), "");
    EXPECT_EQ(tolvane::FolderFromDrop({CString(trip + "\\gone")}).str(), "");
    EXPECT_EQ(tolvane::FolderFromDrop({CString("Trip")}).str(), "");
    EXPECT_EQ(tolvane::FolderFromDrop({}).str(), "");
}

TEST(FolderFromOutsideTest, TheWorkingFolderIsTheProcesssOwn) {
    const CString working = tolvane::GetWorkingFolder();
    ASSERT_FALSE(working.IsEmpty());
    EXPECT_EQ(working.str()[1], ':') << working.str();
    // It names a folder: shown as it is.
    EXPECT_EQ(tolvane::FolderFromOutside(working, CString()).str(), working.str());
}

} // namespace
