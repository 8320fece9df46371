/*
 * Prepares the test folders before anything starts and, for GUI builds, forces the offscreen
 * platform unless one is already set, since Qt picks the platform when the application is built.
 * Then it runs every test.
 */
#include "TestEnvironment.h"

#ifdef LUMQUIST_TEST_GUI
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    TestEnvironment::setUp();
#ifdef LUMQUIST_TEST_GUI
    // Screens are tested without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
