// SPDX-License-Identifier: MIT
// What happens before the main window exists: the options, and the check for a display.
#include "window/app/command_line.h"
#include "window/app/display_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Checks what start-up decides from an argument list and from the environment, before there is a
// window. Two tables hold the cases. A row of the first goes through ReadCommandLine and is
// compared with the request that comes back; a row of the second sets environment variables and a
// plugin folder, then asks RequestedPlatforms and MissingDisplay. The environment belongs to the
// whole process, so a guard object puts it back after each row and no row sees what another set.
// The plain tests at the end cover the plugin folders, the line printed without a display, and the
// removal of Qt's own options.
struct OptionCase {
    const char* name;
    QStringList arguments; // after the program's name
    bool run;
    // Compared only when run is true; rows that end the program carry Qt::WindowNoState to fill
    // the place.
    Qt::WindowState state;
    int exitCode;
    const char* output; // a part of what goes to stdout, or to stderr when the code is not 0
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionCase. Without it a failing case would be printed as the bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class Options : public testing::TestWithParam<OptionCase> {
protected:
    // Set before each case, so that the rows Version and VersionShort, which look for 1.0 in the
    // output, do not depend on what another test left in the application object.
    void SetUp() override {
        QCoreApplication::setApplicationVersion(QStringLiteral(EULER_VERSION));
    }
};

TEST_P(Options, StartTheWindowOrEndWithTheirExitCode) {
    const OptionCase& c = GetParam();
    // The program's path goes in front, so rows hold only what follows it: {"--bogus"} is read as
    // {"/usr/bin/euler-ode", "--bogus"}. The error expected there begins with "euler-ode:", the
    // path without its folder, while the help and version rows expect window_tests, a name that is
    // not in these arguments.
    const window::TStartRequest request =
        window::ReadCommandLine(QStringList{QStringLiteral("/usr/bin/euler-ode")} + c.arguments);
    EXPECT_EQ(request.run, c.run);
    EXPECT_EQ(request.exitCode, c.exitCode);
    // At most one stream may carry text: none when the window starts, stdout when the program ends
    // with code 0, stderr with any other code. Each branch therefore also checks that the other
    // stream is empty.
    if (c.run) {
        EXPECT_EQ(request.state, c.state);
        EXPECT_TRUE(request.standardOutput.isEmpty());
        EXPECT_TRUE(request.standardError.isEmpty());
    } else if (c.exitCode == 0) {
        // Only a part is looked for, so the rest of the help may change its wording without
        // touching the table.
        EXPECT_TRUE(request.standardOutput.contains(QString::fromUtf8(c.output)))
            << request.standardOutput.toStdString();
        EXPECT_TRUE(request.standardError.isEmpty());
    } else {
        EXPECT_TRUE(request.standardOutput.isEmpty());
        EXPECT_TRUE(request.standardError.contains(QString::fromUtf8(c.output)))
            << request.standardError.toStdString();
    }
}

// The row's name becomes the last part of the test's name, so names must differ from each other
// and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Options,
    testing::Values(
        OptionCase{"None", {}, true, Qt::WindowNoState, 0, ""},
        OptionCase{"Maximized", {"--maximized"}, true, Qt::WindowMaximized, 0, ""},
        OptionCase{"Minimized", {"--minimized"}, true, Qt::WindowMinimized, 0, ""},
        OptionCase{"Help", {"--help"}, false, Qt::WindowNoState, 0, "--maximized"},
        OptionCase{"HelpShort", {"-h"}, false, Qt::WindowNoState, 0, "--minimized"},
        OptionCase{"HelpNamesTheProgramFile",
                   {"--help"},
                   false,
                   Qt::WindowNoState,
                   0,
                   "Usage: window_tests [options]\n"},
        OptionCase{"Version", {"--version"}, false, Qt::WindowNoState, 0, "window_tests 1.0\n"},
        OptionCase{"VersionShort", {"-v"}, false, Qt::WindowNoState, 0, "window_tests 1.0\n"},
        OptionCase{"UnknownOption",
                   {"--bogus"},
                   false,
                   Qt::WindowNoState,
                   2,
                   "euler-ode: Unknown option 'bogus'.\nTry 'euler-ode --help'"},
        OptionCase{"UnknownAfterKnown",
                   {"--maximized", "-x"},
                   false,
                   Qt::WindowNoState,
                   2,
                   "Unknown option 'x'."},
        OptionCase{"Argument",
                   {"file.txt"},
                   false,
                   Qt::WindowNoState,
                   2,
                   "unexpected argument 'file.txt'."},
        OptionCase{"ValueForAFlag",
                   {"--maximized=yes"},
                   false,
                   Qt::WindowNoState,
                   2,
                   "Unexpected value after '--maximized'."},
        OptionCase{"BothStates",
                   {"--maximized", "--minimized"},
                   false,
                   Qt::WindowNoState,
                   2,
                   "exclude each other"}),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// Sets environment variables for the scope of one test and puts them back afterwards.
class Environment {
public:
    void Set(const char* name, std::optional<QByteArray> value) {
        // Only the first call for a name saves its value. The display test calls twice for some
        // names, first to clear and then to set: with DISPLAY at ":0", the first call saves ":0",
        // and a second save would record "not set" and lose it.
        if (!saved_.count(name)) {
            // qgetenv gives an empty array both for an unset variable and for an empty one, so
            // being set is asked for separately.
            saved_[name] =
                qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        }
        // Only nullopt removes the variable; an empty value that is present still goes to qputenv.
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    // Runs also when a test leaves early. Variables that did not exist before are removed again,
    // not left empty.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            value ? qputenv(name.c_str(), *value) : qunsetenv(name.c_str());
        }
    }

private:
    // A name that is present with nullopt was not set at the start; a name that is absent was
    // never touched.
    std::map<std::string, std::optional<QByteArray>> saved_;
};

struct DisplayCase {
    const char* name;
    QStringList arguments;
    // Applied after the test has cleared its five display variables, so a row lists only those it
    // needs and the rest of the five stay unset.
    std::map<std::string, std::optional<QByteArray>> environment;
    // The platforms expected, in the order they are tried and without their parameters:
    // "minimal:enable_fonts" gives "minimal".
    QStringList platforms;
    const char* problem;         // empty when a window can be opened
    bool waylandPlatform = true; // whether Qt's Wayland platform is installed
};

// A folder of Qt's platforms, with the Wayland one or without it.
class PlatformFolder {
public:
    // The files stay empty, as the platform is found by file name and nothing here loads it. The
    // checks are EXPECT and not ASSERT, because ASSERT returns from its function and cannot be
    // used in a constructor.
    explicit PlatformFolder(bool wayland) {
        QFile xcb(dir_.filePath("libqxcb.so"));
        EXPECT_TRUE(xcb.open(QIODevice::WriteOnly));
        if (wayland) {
            // The name has to match libqwayland*, the pattern the plugin folder test below also
            // uses.
            QFile generic(dir_.filePath("libqwayland-generic.so"));
            EXPECT_TRUE(generic.open(QIODevice::WriteOnly));
        }
    }
    QStringList Folders() const { return {dir_.path()}; }

private:
    // Deletes the folder with the object, so the object must outlive every use of the path from
    // Folders().
    QTemporaryDir dir_;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class Displays : public testing::TestWithParam<DisplayCase> {};

TEST_P(Displays, AreFoundMissingBeforeQtWouldAbort) {
    const DisplayCase& c = GetParam();
    Environment environment;
    // Clears what the desktop running the tests has set; otherwise the row NoDisplay would find a
    // real display on a developer's machine.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"}) {
        environment.Set(name, std::nullopt);
    }
    for (const auto& [name, value] : c.environment) {
        environment.Set(name.c_str(), value);
    }
    const QStringList arguments = QStringList{QStringLiteral("Euler")} + c.arguments;
    // The platforms come from the options and the environment together. In PlatformOption the
    // option's offscreen wins over xcb in QT_QPA_PLATFORM; in WaylandSession there is no option,
    // and the session type alone puts wayland before xcb.
    EXPECT_EQ(window::RequestedPlatforms(arguments), c.platforms);
    // A folder made for the row, so the result does not depend on which Qt plugins the machine
    // has.
    const PlatformFolder plugins(c.waylandPlatform);
    // The whole text is compared. One usable platform is enough for an empty answer:
    // "xcb;offscreen" passes with DISPLAY unset. When all fail, the reasons are joined in the
    // platforms' order, as in WaylandCompositorGone, where the socket's path is XDG_RUNTIME_DIR, a
    // slash and WAYLAND_DISPLAY.
    EXPECT_EQ(window::MissingDisplay(arguments, plugins.Folders()), QString::fromUtf8(c.problem));
}

// No X server listens on display 65533 here.
INSTANTIATE_TEST_SUITE_P(
    Start, Displays,
    testing::Values(
        DisplayCase{"NoDisplay", {}, {}, {"xcb"}, "DISPLAY is not set"},
        DisplayCase{"Unreachable",
                    {},
                    {{"DISPLAY", ":65533"}},
                    {"xcb"},
                    "the X display \":65533\" cannot be opened"},
        DisplayCase{"DisplayOption",
                    {"-display", ":65533"},
                    {{"DISPLAY", ":0"}},
                    {"xcb"},
                    "the X display \":65533\" cannot be opened"},
        DisplayCase{"Offscreen", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, {"offscreen"}, ""},
        DisplayCase{"PlatformOption",
                    {"-platform", "offscreen"},
                    {{"QT_QPA_PLATFORM", "xcb"}},
                    {"offscreen"},
                    ""},
        DisplayCase{"PlatformOptionWithTwoDashes",
                    {"--platform", "minimal:enable_fonts"},
                    {},
                    {"minimal"},
                    ""},
        DisplayCase{"ListWithAFallback",
                    {},
                    {{"QT_QPA_PLATFORM", "xcb;offscreen"}},
                    {"xcb", "offscreen"},
                    ""},
        DisplayCase{"WaylandSession",
                    {},
                    {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", "/nonexistent"}},
                    {"wayland", "xcb"},
                    "no Wayland compositor listens at \"/nonexistent/wayland-0\", and DISPLAY "
                    "is not set"},
        // A Wayland desktop without an X server: Qt goes to Wayland first. Any file at the
        // socket's place stands for a compositor here.
        DisplayCase{"WaylandOnly",
                    {},
                    {{"WAYLAND_DISPLAY", "null"}, {"XDG_RUNTIME_DIR", "/dev"}},
                    {"wayland", "xcb"},
                    ""},
        DisplayCase{"WaylandSocketPath",
                    {},
                    {{"WAYLAND_DISPLAY", "/dev/null"}, {"XDG_SESSION_TYPE", "tty"}},
                    {"wayland", "xcb"},
                    ""},
        DisplayCase{"WaylandCompositorGone",
                    {},
                    {{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", "/nonexistent"}},
                    {"wayland", "xcb"},
                    "no Wayland compositor listens at \"/nonexistent/wayland-9\", and DISPLAY "
                    "is not set"},
        DisplayCase{"WaylandPlatformOption",
                    {"-platform", "wayland"},
                    {{"WAYLAND_DISPLAY", "null"}, {"XDG_RUNTIME_DIR", "/dev"}},
                    {"wayland"},
                    ""},
        // A Wayland desktop without Qt's Wayland platform and without an X server: the line
        // names the package to install.
        DisplayCase{"WaylandPlatformMissing",
                    {},
                    {{"WAYLAND_DISPLAY", "null"}, {"XDG_RUNTIME_DIR", "/dev"}},
                    {"wayland", "xcb"},
                    "Qt's Wayland platform is not installed (install the package qt6-wayland), "
                    "and DISPLAY is not set",
                    false},
        DisplayCase{
            "WaylandPlatformMissingXUnreachable",
            {},
            {{"WAYLAND_DISPLAY", "null"}, {"XDG_RUNTIME_DIR", "/dev"}, {"DISPLAY", ":65533"}},
            {"wayland", "xcb"},
            "Qt's Wayland platform is not installed (install the package qt6-wayland), "
            "and the X display \":65533\" cannot be opened",
            false},
        // X is there: Qt falls back to it, and nothing is missing.
        DisplayCase{"WaylandPlatformMissingXOffscreen",
                    {},
                    {{"WAYLAND_DISPLAY", "null"},
                     {"XDG_RUNTIME_DIR", "/dev"},
                     {"QT_QPA_PLATFORM", "wayland;offscreen"}},
                    {"wayland", "offscreen"},
                    "",
                    false},
        // Without a compositor the compositor is what is missing, not the platform.
        DisplayCase{"WaylandPlatformMissingNoCompositor",
                    {"-platform", "wayland"},
                    {{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", "/nonexistent"}},
                    {"wayland"},
                    "no Wayland compositor listens at \"/nonexistent/wayland-9\"",
                    false}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

// Where Qt looks for its platforms: its own plugin folder, and the folders of the environment.
TEST(PlatformPluginFolders, AreQtsOwnAndTheEnvironmentsAndFindWaylandThere) {
    const QString own = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
    EXPECT_TRUE(window::PlatformPluginFolders().contains(own));
    // The expected value is read from the folder itself, so the test holds with or without an
    // installed Wayland platform.
    EXPECT_EQ(window::HasWaylandPlatform({own}),
              !QDir(own).entryList({"libqwayland*"}, QDir::Files).isEmpty());
    const PlatformFolder with(true);
    const PlatformFolder without(false);
    // The folder with the plugin comes second, so a search that stopped at the first folder would
    // fail here.
    EXPECT_TRUE(window::HasWaylandPlatform(without.Folders() + with.Folders()));
    EXPECT_FALSE(window::HasWaylandPlatform(without.Folders()));
    EXPECT_FALSE(window::HasWaylandPlatform({}));
}

TEST(NoDisplayLine, IsOneLineThatSaysWhatIsMissing) {
    // The reason is in the form MissingDisplay returns, without a full stop, as it is put into the
    // middle of a sentence after "and".
    const QString line = window::NoDisplayLine("Euler", "DISPLAY is not set");
    EXPECT_EQ(line, "Euler: cannot open the window: the program needs a graphical display, and "
                    "DISPLAY is not set.");
    EXPECT_FALSE(line.contains(u'\n'));
}

// Qt's own options are left out before the program reads its own, with their values, in every
// form Qt takes them; everything else stays in its order.
TEST(WithoutQtOptions, LeavesOutQtsOptionsAndTheirValuesOnly) {
    // The first element is the program's name and is always kept. Unknown options stay as well,
    // with what follows them: "--bogus" and "now" both remain after "-display" and ":1" are taken
    // out, so that the program's own reading can refuse them.
    const struct {
        QStringList arguments;
        QStringList kept;
    } cases[] = {
        {{"euler-ode"}, {"euler-ode"}},
        {{"euler-ode", "-platform", "xcb", "--maximized"}, {"euler-ode", "--maximized"}},
        {{"euler-ode", "--platform", "xcb", "-style=Fusion", "-reverse"}, {"euler-ode"}},
        {{"euler-ode", "-display", ":1", "--bogus", "now"}, {"euler-ode", "--bogus", "now"}},
        {{"euler-ode", "-style", "Fusion", "-stylesheet=a.qss", "-qwindowtitle", "T", "-v"},
         {"euler-ode", "-v"}},
        // A value that looks like an option is still the option's.
        {{"euler-ode", "-title", "--maximized"}, {"euler-ode"}},
        // Not Qt's: a flag of Qt's given a value, a name that only begins like one of Qt's.
        {{"euler-ode", "-reverse=1", "-platforms", "x"},
         {"euler-ode", "-reverse=1", "-platforms", "x"}},
        // After "--" every argument is the program's.
        {{"euler-ode", "--", "-platform", "xcb"}, {"euler-ode", "--", "-platform", "xcb"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window::WithoutQtOptions(c.arguments), c.kept)
            << c.arguments.join(' ').toStdString();
    }
}

} // namespace
