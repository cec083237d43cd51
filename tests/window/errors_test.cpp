// SPDX-License-Identifier: MIT
// The error display, the application title and the start-up failure box.
#include "runtime/exceptions.h"
#include "test_support.h"
#include "window/app/application.h"
#include "window/app/application_title.h"
#include "window/app/run_application.h"
#include "window/errors/error_box.h"
#include "window/errors/error_display.h"
#include "window/errors/error_report.h"
#include "window/errors/error_text.h"
#include "window/form/pictures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <new>
#include <ostream>
#include <stdexcept>

namespace {

// Checks how an error's class, message and title reach the user, from plain string rules up to
// whole runs of the application. Tables of cases feed the text and title rules, and lambdas that
// throw feed the reports, the guards and the start-up path. Where a RecordingPresenter is in
// scope, a test reads the titles and texts it collected; other tests build a box and inspect its
// widgets. Results that depend on the event loop can be read only after the loop has run or the
// window is exposed. The box owner and the application name are shared by the whole process.
struct PeriodCase {
    const char* message;
    const char* shown;
};

// GoogleTest finds this overload through the namespace of PeriodCase, so a failing case is
// reported by its message instead of by the raw bytes of the struct.
void PrintTo(const PeriodCase& c, std::ostream* os) {
    *os << '"' << c.message << '"';
}

class PeriodRule : public testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodRule, AppendsAPeriodOnlyAfterACharacterAboveThePoint) {
    const PeriodCase& c = GetParam();
    EXPECT_EQ(window::WithPeriod(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
}

// The last character decides, by its code compared with "." (0x2E). "/" is 0x2F, just above, so
// "a/" becomes "a/."; "-" is 0x2D, just below, so "a-" stays. That is why "?" and ":" gain a
// period while "!", ")", a quote and a blank do not. The four-byte UTF-8 case is one character
// that QString holds as two code units, and it must gain a single period after the pair.
INSTANTIATE_TEST_SUITE_P(Messages, PeriodRule,
                         testing::Values(PeriodCase{"Floating point division by zero",
                                                    "Floating point division by zero."},
                                         PeriodCase{"value 42", "value 42."},
                                         PeriodCase{"why?", "why?."}, PeriodCase{"done.", "done."},
                                         PeriodCase{"stop!", "stop!"}, PeriodCase{"(x)", "(x)"},
                                         PeriodCase{"'x'", "'x'"}, PeriodCase{"", ""},
                                         PeriodCase{"ошибка", "ошибка."}, PeriodCase{"a:", "a:."},
                                         PeriodCase{"a/", "a/."}, PeriodCase{"a,", "a,"},
                                         PeriodCase{"a-", "a-"}, PeriodCase{"a ", "a "},
                                         PeriodCase{"\xF0\x9D\x90\x80", "\xF0\x9D\x90\x80."},
                                         PeriodCase{"'1.5' is not a valid floating point value",
                                                    "'1.5' is not a valid floating point value."}));

// The input is a path or bare file name in UTF-8, and the expected title is in UTF-8 too, so both
// go through fromUtf8 before they are compared.
struct TitleCase {
    const char* file;
    const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << '"' << c.file << '"';
}

class TitleRule : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleRule, CutsAtTheFirstPointAndLowersAllButTheFirstCharacter) {
    const TitleCase& c = GetParam();
    EXPECT_EQ(window::ApplicationTitle(QString::fromUtf8(c.file)), QString::fromUtf8(c.title));
}

// The folder has to go before the cut: in "/opt/v1.2/PROG" the first point belongs to the folder,
// yet the title is "Prog". The first character keeps its case, so "my.tool.exe" gives "my" and not
// "My". A name that starts with a point leaves nothing before the cut and gives an empty title.
// The Cyrillic case needs lowering that works beyond ASCII.
INSTANTIATE_TEST_SUITE_P(
    Files, TitleRule,
    testing::Values(TitleCase{"ODE.EXE", "Ode"}, TitleCase{"SOLVE.V2.EXE", "Solve"},
                    TitleCase{"my.tool.exe", "my"}, TitleCase{"/usr/local/bin/Euler", "Euler"},
                    TitleCase{"euler", "euler"}, TitleCase{"EULER", "Euler"},
                    TitleCase{"/opt/v1.2/PROG", "Prog"}, TitleCase{"ПРОГРАММА.EXE", "Программа"},
                    TitleCase{".hidden", ""}, TitleCase{"", ""}));

// Unlike the title, the module name keeps its case and everything after the first point.
TEST(ModuleName, IsTheFileNameWithoutItsFolder) {
    EXPECT_EQ(window::ModuleName("/usr/local/bin/Euler"), "Euler");
    EXPECT_EQ(window::ModuleName("SOLVE.V2.EXE"), "SOLVE.V2.EXE");
}

// The message of whatever f throws, as the error box would show it.
template <class F>
window::TErrorReport Describe(F f) {
    try {
        f();
    } catch (...) {
        // The call has to stand inside the handler, because the exception is current only until
        // the catch block is left.
        return window::DescribeCurrentException();
    }
    // Reached only when f does not throw. The empty report then fails the caller's comparison with
    // a class name instead of passing unnoticed.
    return {};
}

TEST(DescribeCurrentException, GivesTheProgramsErrorsWithTheirClassAndMessage) {
    const window::TErrorReport convert =
        Describe([] { throw rt::EConvertError("'x' is not a valid integer value"); });
    EXPECT_EQ(convert.className, "EConvertError");
    EXPECT_EQ(convert.message, "'x' is not a valid integer value");

    const window::TErrorReport zero = Describe([] { throw rt::EZeroDivide(); });
    EXPECT_EQ(zero.className, "EZeroDivide");
    EXPECT_EQ(zero.message, "Floating point division by zero");

    // The message is held as UTF-8 bytes and must be decoded as such; reading it as Latin-1 would
    // give two wrong characters for each Cyrillic letter.
    const window::TErrorReport text = Describe([] { throw rt::Exception("ёлка"); });
    EXPECT_EQ(text.message, QString::fromUtf8("ёлка"));
}

// The class name is the readable C++ type, namespace included. A standard exception keeps its
// what() text, except that bad_alloc gets a fixed wording, and a thrown value that is no exception
// object, such as 42, still gives a type name but only a general message.
TEST(DescribeCurrentException, GivesAPlainMessageForAnyOtherError) {
    const window::TErrorReport memory = Describe([] { throw std::bad_alloc(); });
    EXPECT_EQ(memory.className, "std::bad_alloc");
    EXPECT_EQ(memory.message, "Out of memory");

    const window::TErrorReport runtime = Describe([] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(runtime.className, "std::runtime_error");
    EXPECT_EQ(runtime.message, "disk full");

    const window::TErrorReport number = Describe([] { throw 42; });
    EXPECT_EQ(number.className, "int");
    EXPECT_EQ(number.message, "Unknown error");
}

TEST(ErrorBox, IsAnApplicationModalCriticalBoxWithOneOkButtonAndNoOwner) {
    const auto box = window::MakeErrorBox("Euler", "'x' is not a valid integer value.");
    EXPECT_EQ(box->windowTitle(), "Euler");
    EXPECT_EQ(box->text(), "'x' is not a valid integer value.");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->parentWidget(), nullptr);
}

// Over the main window once there is one, so that a Wayland compositor places the box over
// it; still modal for the whole program, and without an owner again once that window is gone.
TEST(ErrorBox, StandsOverTheMainWindowWhileItLives) {
    auto main = std::make_unique<QWidget>();
    // The owner is read when a box is made, so it has to be set before MakeErrorBox.
    window::SetErrorBoxOwner(main.get());
    auto owned = window::MakeErrorBox("Euler", "Floating point overflow.");
    EXPECT_EQ(owned->parentWidget(), main.get());
    // A child widget is normally drawn inside its parent; the box must remain a window of its own
    // although it has one.
    EXPECT_TRUE(owned->isWindow());
    EXPECT_EQ(owned->windowModality(), Qt::ApplicationModal);

    // The box goes first: a QWidget deletes its children, so destroying the main window earlier
    // would delete the box that the unique_ptr still owns.
    owned.reset();
    main.reset();
    // The owner is not reset by hand, so a box without a parent shows that the destruction of the
    // main window was noticed.
    EXPECT_EQ(window::MakeErrorBox("Euler", "x")->parentWidget(), nullptr);
}

struct LongMessageCase {
    const char* name;
    int digits;
    // Also decides which branch of the test runs: the view's presence must match it.
    bool scrolls; // shown in a scrolling view rather than Qt's label
};

void PrintTo(const LongMessageCase& c, std::ostream* os) {
    *os << c.name;
}

class LongMessages : public testing::TestWithParam<LongMessageCase> {};

// A message wider than the screen: the box fits the screen and shows the whole message,
// wrapped.
TEST_P(LongMessages, FitTheScreenAndShowTheWholeMessageWrapped) {
    // With 3 digits this is "'777' is not a valid floating point value."; the digits form one
    // word, so a long run offers no blank to wrap at.
    const QString text = u'\'' + QString(GetParam().digits, u'7') +
                         QStringLiteral("' is not a valid floating point value.");
    const auto box = window::MakeErrorBox("Euler", text);
    box->show();
    // Position, frame and visibility are settled only once the window system has shown the box, so
    // the geometry checks wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    EXPECT_EQ(box->text(), text);
    // The available geometry leaves out areas such as panels, and the frame geometry includes the
    // title bar and borders, so the box must fit with its decorations.
    const QRect room = box->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(box->frameGeometry()))
        << box->frameGeometry().width() << "x" << box->frameGeometry().height();

    auto* view = box->findChild<QPlainTextEdit*>("ErrorText");
    EXPECT_EQ(view != nullptr, GetParam().scrolls);
    if (view) {
        EXPECT_TRUE(view->isVisible());
        EXPECT_TRUE(box->rect().contains(view->geometry()));
        // Every character, in paragraphs of a bounded length.
        EXPECT_EQ(view->toPlainText().remove(u'\n'), text);
        // A scroll range of 0 means that no line is wider than the view, so the text was wrapped
        // and not cut off at the side.
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
        EXPECT_GT(view->verticalScrollBar()->maximum(), 0); // the rest is reached by scrolling
        // Qt's own label is still a child of the box, found by the object name Qt gives it, but it
        // must be hidden or the message would appear twice.
        EXPECT_FALSE(box->findChild<QLabel*>("qt_msgbox_label")->isVisible());
    } else {
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(box->rect().contains(label->geometry()));
    }
    box->close();
}

INSTANTIATE_TEST_SUITE_P(ErrorBox, LongMessages,
                         testing::Values(LongMessageCase{"Short", 3, false},
                                         LongMessageCase{"Digits32767", 32767, true},
                                         LongMessageCase{"Digits1000000", 1000000, true}),
                         [](const testing::TestParamInfo<LongMessageCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return info.param.name;
                         });

// A path too long for one line of the box, with no blank to break at (a file name of the
// longest length): the box stays within the screen and shows the whole message, wrapped inside
// the path, without scrolling.
TEST(ErrorBox, WrapsALongPathWithinTheScreen) {
    // The file name is 251 letters plus the 4 characters of ".csv", 255 in all.
    const QString path =
        QStringLiteral("/home/student/") + QString(251, u'n') + QStringLiteral(".csv");
    const QString text =
        QStringLiteral("Cannot write the file \"%1\": File name too long.").arg(path);
    const auto box = window::MakeErrorBox("Euler", text);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QRect room = box->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(box->frameGeometry()))
        << box->frameGeometry().width() << "x" << box->frameGeometry().height();
    auto* view = box->findChild<QPlainTextEdit*>("ErrorText");
    // Asserted, because the lines below dereference the view.
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(box->rect().contains(view->geometry()));
    // Compared without removing line breaks, unlike the longer messages: this text must stay a
    // single paragraph, wrapped only for display.
    EXPECT_EQ(view->toPlainText(), text);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(view->document()->lineCount(), 1);
    EXPECT_EQ(box->text(), text);
    box->close();

    // A message whose words all fit keeps Qt's label.
    const auto plain = window::MakeErrorBox(
        "Euler", QStringLiteral(
                     "Cannot write the file \"/home/student/run5.csv\": No space left on device."));
    EXPECT_EQ(plain->findChild<QPlainTextEdit*>("ErrorText"), nullptr);
}

// Every error that leaves a handler, whatever it is, ends in one box with the application
// title, and the program goes on.
TEST(Guarded, ShowsEveryKindOfErrorInOneBoxTitledWithTheApplicationTitle) {
    RecordingPresenter boxes;
    window::Guarded([] { throw rt::EOverflow(); });
    window::Guarded([] { throw std::bad_alloc(); });
    window::Guarded([] { throw std::out_of_range("index 7"); });
    window::Guarded([] { throw 3.5; });
    // An error with an empty message still gets its box, with an empty text to which no period is
    // added.
    window::Guarded([] { throw rt::Exception(""); });
    // The first argument is the result to give when the call throws; the next line shows that a
    // call that succeeds gives its own result and opens no box. Seven of these calls therefore
    // leave six boxes.
    EXPECT_EQ(window::Guarded(7, []() -> int { throw rt::EInvalidOp(); }), 7);
    EXPECT_EQ(window::Guarded(7, [] { return 8; }), 8);

    // Asserted before the loop, which uses the number of boxes to index the six expected texts.
    ASSERT_EQ(boxes.boxes.size(), 6u);
    const char* texts[] = {
        "Floating point overflow.",         "Out of memory.", "index 7.", "Unknown error.", "",
        "Invalid floating point operation."};
    for (std::size_t i = 0; i < boxes.boxes.size(); ++i) {
        EXPECT_EQ(boxes.boxes[i].title, QCoreApplication::applicationName());
        EXPECT_EQ(boxes.boxes[i].text, texts[i]);
    }
}

TEST(GuardedLater, ShowsTheErrorOnlyOnceBackInTheEventLoop) {
    RecordingPresenter boxes;
    window::GuardedLater([] { throw rt::EOverflow(); });
    // Checked before any events are handled: the error has already been thrown and caught here,
    // but its box must wait for the loop.
    EXPECT_TRUE(boxes.boxes.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Floating point overflow.");
}

// An event handler that throws: the application's notify is the last resort.
class ThrowingWidget : public QWidget {
protected:
    // Throws only for QEvent::User, so the other events a widget receives keep their normal
    // handling.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw std::bad_alloc();
        }
        return QWidget::event(e);
    }
};

TEST(ApplicationNotify, ShowsAnErrorThatEscapesAHandlerAndGoesOn) {
    // The test means something only if the running application object is TApplication, since its
    // notify is what has to catch the exception.
    ASSERT_NE(dynamic_cast<window::TApplication*>(QCoreApplication::instance()), nullptr);
    RecordingPresenter boxes;
    ThrowingWidget widget;
    QEvent event(QEvent::User);
    // sendEvent delivers at once and returns what notify returned, so false is the answer for an
    // event whose handler threw.
    EXPECT_FALSE(QCoreApplication::sendEvent(&widget, &event));
    // The same error by way of the queue. The event is on the heap because postEvent takes
    // ownership of it, while sendEvent above leaves the event with the caller.
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
    QCoreApplication::processEvents();

    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Out of memory.");
    EXPECT_EQ(boxes.boxes[1].text, "Out of memory.");
}

TEST(ErrorDisplay, RealBoxIsShownAndDismissedWithEnter) {
    RealBoxes real;
    SeenBox seen;
    // Arranged before ShowError, because the box has to be answered while that call is still
    // running; the results in seen are read right after it returns.
    AnswerNextBoxWithEnter(seen);
    window::ShowError("Floating point overflow");
    ASSERT_TRUE(seen.seen);
    ExpectErrorBox(seen, "Floating point overflow.");
    EXPECT_FALSE(seen.hasParent);
}

struct StartupCase {
    const char* name;
    std::function<void()> fail;
    const char* text;
};

void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupFailure : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupFailure, ShowsTheApplicationErrorBoxAndGivesExitCode1) {
    RecordingPresenter boxes;
    const StartupCase& c = GetParam();
    // The factory throws in place of building the main window. The second argument is the place
    // that the box names after "at".
    const int code = window::RunApplication(
        [&c]() -> std::unique_ptr<QWidget> {
            c.fail();
            // Only satisfies the return type: the fail function of each case throws first.
            return nullptr;
        },
        "TForm1::TForm1");
    EXPECT_EQ(code, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Application Error");
    EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8(c.text));
}

// The text is "Exception", the class, the module and the place on one line, then the message on
// the next. Hence "Exception Exception" for the base class, and two line breaks in a row when the
// message is empty. A message that already ends in a period does not get a second one.
INSTANTIATE_TEST_SUITE_P(
    Errors, StartupFailure,
    testing::Values(
        StartupCase{"ConvertError",
                    [] { throw rt::EConvertError("'x' is not a valid integer value"); },
                    "Exception EConvertError in module window_tests at TForm1::TForm1.\n"
                    "'x' is not a valid integer value.\n"},
        StartupCase{"MessageWithPeriod", [] { throw rt::Exception("Bad layout."); },
                    "Exception Exception in module window_tests at TForm1::TForm1.\nBad layout.\n"},
        // This box's period rule differs from the error display's: only "." counts.
        StartupCase{"MessageEndingInBang", [] { throw rt::Exception("Bad!"); },
                    "Exception Exception in module window_tests at TForm1::TForm1.\nBad!.\n"},
        StartupCase{"EmptyMessage", [] { throw rt::EMathError(""); },
                    "Exception EMathError in module window_tests at TForm1::TForm1.\n\n"},
        StartupCase{"OutOfMemory", [] { throw std::bad_alloc(); },
                    "Exception std::bad_alloc in module window_tests at TForm1::TForm1.\n"
                    "Out of memory.\n"}),
    [](const testing::TestParamInfo<StartupCase>& info) { return info.param.name; });

TEST(RunApplication, ShowsTheWindowAndGivesExitCode0AfterANormalClose) {
    RecordingPresenter boxes;
    // A QPointer turns null when its widget is destroyed, so it can be tested after the run
    // without owning the window.
    QPointer<QWidget> shown;
    const int code = window::RunApplication(
        [&shown] {
            auto window = std::make_unique<QWidget>();
            shown = window.get();
            // With a delay of 0 the check runs on the first turns of the event loop, when the
            // window should already be shown. The window is also the context object, so the call
            // is dropped if the window dies first.
            QTimer::singleShot(0, window.get(), [w = window.get()] {
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(w->windowIconText(), "window_tests");
                // RunApplication itself must have made the window the owner of error boxes, as the
                // test does not. The temporary box is destroyed at the end of this statement,
                // before the window closes.
                EXPECT_EQ(window::MakeErrorBox("window_tests", "x")->parentWidget(), w);
                w->close();
            });
            return window;
        },
        "TForm1::TForm1");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(shown.isNull()); // destroyed after the loop
    EXPECT_EQ(QCoreApplication::applicationName(), "window_tests");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

// The session ending: the loop ends as after a close, and the signals kill again afterwards.
TEST(RunApplication, EndsWithExitCode0OnSIGTERMAndSIGHUP) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        RecordingPresenter boxes;
        QPointer<QWidget> shown;
        const int code = window::RunApplication(
            [&shown, signal] {
                auto window = std::make_unique<QWidget>();
                shown = window.get();
                // Raised from within the loop, once RunApplication has had the chance to take over
                // the signal; under the default action it would kill the test process.
                QTimer::singleShot(0, window.get(), [signal] { std::raise(signal); });
                return window;
            },
            "TForm1::TForm1");
        EXPECT_EQ(code, 0) << signal;
        EXPECT_TRUE(boxes.boxes.empty()) << signal;
        EXPECT_TRUE(shown.isNull()) << signal;
        struct sigaction now = {};
        // With a null new action, sigaction only reads the current one. Each signal must be back
        // at its default, or a later SIGTERM or SIGHUP would no longer end the process.
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
}

TEST(MainIcon, HasAPictureInEverySize) {
    const QIcon icon = window::MainIcon();
    for (const int size : {16, 32, 48, 64}) {
        // QIcon does not enlarge a picture to the size asked for but returns a smaller one, so an
        // equal size shows that there is a picture at least that large.
        EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
    }
    // Guards against an icon of the right size that has no colour in it.
    EXPECT_FALSE(icon.pixmap(32, 32).toImage().allGray());
}

} // namespace
