#include "window/program.h"

#include "window/application_title.h"
#include "window/pictures.h"

#include <QWidget>

namespace window {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // No box's loop may run inside painting: the box then comes up afterwards.
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater) {
            PostCurrentException();
        } else {
            ShowCurrentException();
        }
        return false;
    }
}

void UseWholeDevicePixelRatios() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
}

QString StartupFailureText(const ErrorReport& error, const QString& module,
                           const QString& location) {
    const QString period = error.message.isEmpty() || error.message.endsWith(u'.') ? "" : ".";
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4%5\n")
        .arg(error.className, module, location, error.message, period);
}

int RunApplication(const MainWindowFactory& create, const QString& location,
                   Qt::WindowState state) {
    const QString programFile = QCoreApplication::applicationFilePath();
    QCoreApplication::setApplicationName(ApplicationTitle(programFile));
    QApplication::setWindowIcon(MainIcon());

    std::unique_ptr<QWidget> mainWindow;
    try {
        mainWindow = create();
    } catch (...) {
        const ErrorReport error = DescribeCurrentException();
        Guarded([&] {
            PresentErrorBox(QStringLiteral("Application Error"),
                            StartupFailureText(error, ModuleName(programFile), location));
        });
        return 1;
    }
    // The title bar shows the window's own caption; the taskbar entry bears the title.
    mainWindow->setWindowIconText(QCoreApplication::applicationName());
    mainWindow->setWindowState(state);
    mainWindow->show();
    // Where no window manager hands out the keyboard, the window takes it itself once it is
    // on the screen; keys typed before a first click then reach Edit1.
    if (state != Qt::WindowMinimized) {
        mainWindow->activateWindow();
    }
    return QApplication::exec();
}

} // namespace window
