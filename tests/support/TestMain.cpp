// Test entry point: GoogleTest reads its flags first, so that listing the tests needs no
// display; only a run that executes tests gets a QApplication, offscreen unless the caller
// chose a platform.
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
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
