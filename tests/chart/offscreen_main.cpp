// SPDX-License-Identifier: MIT
// The main of the chart's tests that paint: a QApplication on the offscreen platform unless the
// environment names another.
#include "settings_folder.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The folder of the last save is kept in a folder of this run.
    const TSettingsFolder settings;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
