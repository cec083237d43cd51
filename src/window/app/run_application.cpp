// SPDX-License-Identifier: MIT
// The main window created, shown and run until it is closed.
#include "window/app/run_application.h"

#include "window/app/application_title.h"
#include "window/app/minimise_on_map.h"
#include "window/app/paint_threads.h"
#include "window/app/terminate_signals.h"
#include "window/errors/error_box.h"
#include "window/errors/error_display.h"
#include "window/errors/error_presenter.h"
#include "window/errors/error_report.h"
#include "window/errors/error_text.h"
#include "window/form/pictures.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace window {

int RunApplication(const TMainWindowFactory& create, const QString& location,
                   Qt::WindowState state) {
    const QString programFile = QCoreApplication::applicationFilePath();
    QApplication::setWindowIcon(MainIcon());
    // Before memory can run out: a painting that waited on a thread the system can no longer
    // start would hang the window for good.
    StartPaintThreads();

    std::unique_ptr<QWidget> mainWindow;
    try {
        mainWindow = create();
    } catch (...) {
        const TErrorReport error = DescribeCurrentException();
        Guarded([&] {
            PresentErrorBox(QCoreApplication::translate("window::Startup", "Application Error"),
                            StartupFailureText(error, ModuleName(programFile), location));
        });
        return 1;
    }
    SetErrorBoxOwner(mainWindow.get());
    // The title bar shows the window's own caption; the taskbar entry bears the title.
    mainWindow->setWindowIconText(QCoreApplication::applicationName());
    // A Wayland compositor ignores a state asked for before the window's first frame, and it
    // hands out the keyboard itself.
    const bool wayland = QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
    if (wayland && state == Qt::WindowMinimized) {
        MinimiseOnceMapped(*mainWindow);
    } else {
        mainWindow->setWindowState(state);
    }
    mainWindow->show();
    // Where no window manager hands out the keyboard, the window takes it itself once it is
    // on the screen; keys typed before a first click then reach Edit1.
    if (state != Qt::WindowMinimized && !wayland) {
        mainWindow->activateWindow();
    }
    const TEndLoopOnTerminate endOnTerminate;
    return QApplication::exec();
}

} // namespace window
