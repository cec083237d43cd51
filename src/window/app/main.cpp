// SPDX-License-Identifier: MIT
// The entry point: starts the floating-point environment and Qt, reads the program's options,
// creates Form1 and runs the message loop until the window is closed.

#include "chart/model/large_arrays.h"
#include "runtime/fpu.h"
#include "window/app/accessibility.h"
#include "window/app/application.h"
#include "window/app/application_title.h"
#include "window/app/command_line.h"
#include "window/app/platform_start_guard.h"
#include "window/app/run_application.h"
#include "window/app/translations.h"
#include "window/errors/memory_reserve.h"
#include "window/form/density.h"
#include "window/form/unit1.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace {

int Finish(const window::TStartRequest& request) {
    std::fputs(request.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(request.standardError.toLocal8Bit().constData(), stderr);
    return request.exitCode;
}

void NameApplication() {
    // The user's settings (the folder of the last save) land in
    // ~/.config/euler-ode/Euler.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("euler-ode"));
    QCoreApplication::setApplicationName(QString::fromUtf16(window::kProgramTitle));
    QCoreApplication::setApplicationVersion(QStringLiteral(EULER_VERSION));
}

} // namespace

int main(int argc, char** argv) {
    rt::fpu::Initialise();
    // Before any thread: one heap for every thread, and a run's points, which land in large
    // arrays, kept in the heap once freed, so that a later run reuses them instead of faulting
    // in fresh pages.
    chart::TuneHeap();
    // Room for what follows a failed allocation.
    window::PrepareForOutOfMemory();

    QStringList rawArguments;
    for (int i = 0; i < argc; ++i) {
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    }

    // The program's texts and Qt's in the language of the system's locale (LANG and its
    // kin), for both application objects below.
    window::TTranslations translations;

    // --help and --version print their text without a display, and a bad command line ends
    // the program with exit code 2 before any display is looked at; Qt's own options are left
    // for the application object below.
    {
        const QCoreApplication probe(argc, argv);
        translations.Install();
        NameApplication();
        const window::TStartRequest request =
            window::ReadCommandLine(window::WithoutQtOptions(rawArguments));
        if (!request.run) {
            return Finish(request);
        }
    }

    // A screen reader started after the program finds it: Qt 6.4 joins the accessibility bus
    // only where a reader ran at the start, and does not follow the bus's state later.
    window::KeepAccessibilityOn();

    // Qt picks the window system (X11 or Wayland) and says whether it can start; where no
    // platform can, the guard ends the program with one line instead of Qt's abort.
    window::UseWholeDevicePixelRatios();
    std::unique_ptr<window::TApplication> application;
    {
        const window::TPlatformStartGuard guard(rawArguments);
        application = std::make_unique<window::TApplication>(argc, argv);
    }
    translations.Install();
    NameApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.euler_ode"));

    // Qt has taken its own options (-platform, -display, ...) out of the arguments.
    const window::TStartRequest request = window::ReadCommandLine(QCoreApplication::arguments());
    if (!request.run) {
        return Finish(request);
    }
    return window::RunApplication([] { return std::make_unique<window::TForm1>(); },
                                  QStringLiteral("TForm1::TForm1"), request.state);
}
