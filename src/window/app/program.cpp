// SPDX-License-Identifier: MIT
#include "window/app/program.h"

#include "window/app/application_title.h"
#include "window/errors/error_box.h"
#include "window/errors/error_display.h"
#include "window/errors/error_presenter.h"
#include "window/errors/error_report.h"
#include "window/form/pictures.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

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
    return QCoreApplication::translate("window::Program",
                                       "Exception %1 in module %2 at %3.\n%4%5\n")
        .arg(error.className, module, location, error.message, period);
}

namespace {

// Minimises its window at the window's first frame on the screen, then ends.
class MinimiseAtFirstFrame : public QObject {
public:
    explicit MinimiseAtFirstFrame(QWidget& window) : QObject(&window), window_(window) {
        window_.winId(); // the native window, whose frames are watched
        window_.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            window_.setWindowState(window_.windowState() | Qt::WindowMinimized);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

namespace {

int terminateWrite = -1;

void NoteTerminate(int) {
    const char byte = 0;
    // Nothing but the write is safe in a signal handler; a full pipe has the note already.
    [[maybe_unused]] const ssize_t written = write(terminateWrite, &byte, 1);
}

} // namespace

EndLoopOnTerminate::EndLoopOnTerminate() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    read_ = ends[0];
    terminateWrite = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(read_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                     [] { QCoreApplication::exit(0); });
    struct sigaction action = {};
    action.sa_handler = NoteTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

EndLoopOnTerminate::~EndLoopOnTerminate() {
    if (read_ < 0) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    notifier_.reset();
    close(std::exchange(terminateWrite, -1));
    close(read_);
}

void MinimiseOnceMapped(QWidget& window) {
    new MinimiseAtFirstFrame(window);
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
            PresentErrorBox(QCoreApplication::translate("window::Program", "Application Error"),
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
    const EndLoopOnTerminate endOnTerminate;
    return QApplication::exec();
}

} // namespace window
