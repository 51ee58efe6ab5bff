// Test entry point: GoogleTest reads its flags first, so that listing the tests needs no
// display; only a run that executes tests gets a QApplication, offscreen unless the caller
// chose a platform.
#include "platform/shell/Help.h"
#include "platform/window/QtMessageBox.h"
#include "res/ProgramResources.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("CANBERRA_DRIVER", "null", 0);
    // A run's journal never goes into the state folder of the user running the tests: tests
    // that care set their own (ScopedConfigHome), the rest write into a folder of their own.
    tolvane::test::TempFolder stateHome;
    setenv("XDG_STATE_HOME", stateHome.path().c_str(), 1);
    QApplication app(argc, argv);
    // Every suite's dialogs are built from the program's own templates, and its boxes (where no
    // guard answers them) and help calls reach the windows the program's own reach.
    tolvane::UseProgramResources();
    tolvane::UseWindowBoxes();
    tolvane::UseHelpViewer();
    return RUN_ALL_TESTS();
}
