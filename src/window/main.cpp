// The entry point: starts the floating-point environment and Qt, creates Form1 and runs the
// message loop until the window is closed.

#include "runtime/fpu.h"
#include "window/program.h"
#include "window/unit1.h"

#include <memory>
#include <string>

int main(int /*argc*/, char** argv) {
    rt::fpu::Initialise();

    // The program takes no command-line arguments, Qt's own options included: the
    // application object sees the program's name alone.
    std::string programName = argv[0] ? argv[0] : "Euler";
    int argumentCount = 1;
    char* arguments[] = {programName.data(), nullptr};
    window::TApplication application(argumentCount, arguments);

    return window::RunApplication([] { return std::make_unique<window::TForm1>(); },
                                  QStringLiteral("TForm1::TForm1"));
}
