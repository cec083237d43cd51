// SPDX-License-Identifier: MIT
// Widget tests run on the offscreen platform, under the program's own application object.
#include "../chart/settings_folder.h"
#include "runtime/fpu.h"
#include "window/app/application.h"
#include "window/app/application_title.h"
#include "window/form/density.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The folder of the last save is kept in a folder of this run.
    const TSettingsFolder settings;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    rt::fpu::Initialise();
    testing::InitGoogleTest(&argc, argv);
    int qtArgc = 1;
    window::UseWholeDevicePixelRatios();
    window::TApplication application(qtArgc, argv);
    QCoreApplication::setApplicationName(
        window::ApplicationTitle(QCoreApplication::applicationFilePath()));
    return RUN_ALL_TESTS();
}
