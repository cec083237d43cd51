// SPDX-License-Identifier: MIT
// Long work in the open: the dialog only for work that lasts, Cancel, the end of the program,
// the input kept from the window, and the work in a thread of its own.
#include "dialogs/long_work.h"
#include "long_work_support.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using dialogs::RunLongWork;
using dialogs::RunLongWorkInThread;

// Work of `ms` milliseconds in steps of one millisecond.
dialogs::TLongWork Sleeping(int ms, int* steps = nullptr) {
    return [ms, steps](rt::TProgress& progress) {
        for (int i = 0; i < ms; ++i) {
            progress.Step(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(ms));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (steps) {
                ++*steps;
            }
        }
    };
}

using TRunner = bool (*)(QWidget*, const QString&, const dialogs::TLongWork&);

class LongWorkTest : public testing::TestWithParam<TRunner> {
protected:
    void SetUp() override {
        window.setWindowTitle("Window");
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    bool Run(const dialogs::TLongWork& work) { return GetParam()(&window, "Working", work); }

    QWidget window;
};

TEST_P(LongWorkTest, ShortWorkShowsNoDialog) {
    const TDialogWatch watch;
    int steps = 0;
    EXPECT_TRUE(Run(Sleeping(50, &steps)));
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(watch.ShownAt(), -1);
    EXPECT_FALSE(dialogs::LongWorkRunning());
}

TEST_P(LongWorkTest, CancelStopsTheWorkAtItsNextStep) {
    const TDialogWatch watch;
    int steps = 0;
    EXPECT_FALSE(Run(Sleeping(20000, &steps)));
    const qint64 end = watch.Elapsed();
    // The dialog came after the half second, and the work stopped soon after the click (the
    // bounds leave room for a slow machine: the goal is some 0.2 s).
    ASSERT_GE(watch.ShownAt(), dialogs::kProgressDelayMs) << "the dialog came too soon";
    EXPECT_LT(watch.ShownAt(), 5000) << "the dialog came late";
    EXPECT_LT(end - watch.ActedAt(), 2000) << "the wait for the work to stop after Cancel";
    EXPECT_LT(steps, 20000);
    // The window's events went on meanwhile.
    EXPECT_LT(watch.LongestGap(), 1000) << "the window's events waited";
    EXPECT_EQ(TDialogWatch::Dialog(), nullptr) << "the dialog stayed";
    EXPECT_FALSE(dialogs::LongWorkRunning());
}

TEST_P(LongWorkTest, TheEndOfTheProgramCancels) {
    // What SIGTERM and SIGHUP do before the loop ends.
    const TDialogWatch watch([](QProgressDialog&) { dialogs::CancelLongWork(); });
    EXPECT_FALSE(Run(Sleeping(20000)));
    ASSERT_GE(watch.ActedAt(), 0);
    EXPECT_LT(watch.Elapsed() - watch.ActedAt(), 2000) << "the wait for the work to stop";
}

TEST_P(LongWorkTest, AFailureOfTheWorkLeavesAsItIs) {
    EXPECT_THROW(Run([](rt::TProgress&) { throw std::runtime_error("full"); }), std::runtime_error);
    EXPECT_FALSE(dialogs::LongWorkRunning());
}

// While the work runs, clicks and keys do not reach the window, the hover does, and a close
// of the window cancels the work.
class TInputWindow : public QWidget {
public:
    int presses = 0;
    int moves = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST_P(LongWorkTest, TheWindowTakesNoInputButHoverAndClose) {
    TInputWindow input;
    input.setMouseTracking(true);
    input.resize(200, 100);
    input.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&input));
    int stage = 0;
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        // Each event through the application, as the window system's events come.
        if (stage == 0) {
            const QPointF at(30, 30);
            QMouseEvent move(QEvent::MouseMove, at, input.mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QMouseEvent press(QEvent::MouseButtonPress, at, input.mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QMouseEvent drag(QEvent::MouseMove, at, input.mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QCoreApplication::sendEvent(&input, &move);
            QCoreApplication::sendEvent(&input, &press);
            QCoreApplication::sendEvent(&input, &drag);
            QCoreApplication::sendEvent(&input, &key);
            stage = 1;
        } else if (stage == 1) {
            stage = 2;
            input.close();
        }
    });
    poke.start(100);
    EXPECT_FALSE(GetParam()(&input, "Working", Sleeping(20000)));
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(input.presses, 0);
    EXPECT_EQ(input.keys, 0);
    EXPECT_EQ(input.moves, 1) << "the hover, and no drag";
    // After the work, the window takes its input again.
    const QPointF at(30, 30);
    QMouseEvent press(QEvent::MouseButtonPress, at, input.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&input, &press);
    EXPECT_EQ(input.presses, 1);
}

INSTANTIATE_TEST_SUITE_P(Runners, LongWorkTest, testing::Values(&RunLongWork, &RunLongWorkInThread),
                         [](const testing::TestParamInfo<TRunner>& info) {
                             return info.index == 0 ? std::string("OnTheWindowsThread")
                                                    : std::string("InAThread");
                         });

TEST(LongWorkInThreadTest, RunsElsewhereAndHandsResultsInOrderBeforeItReturns) {
    QWidget window;
    const QThread* const gui = QThread::currentThread();
    const QThread* worker = nullptr;
    std::vector<int> arrived;
    EXPECT_TRUE(RunLongWorkInThread(&window, "Working", [&](rt::TProgress& progress) {
        worker = QThread::currentThread();
        for (int i = 0; i < 200; ++i) {
            progress.Step(i, 200);
            QMetaObject::invokeMethod(
                &window, [&arrived, i] { arrived.push_back(i); }, Qt::QueuedConnection);
        }
    }));
    EXPECT_NE(worker, gui);
    ASSERT_EQ(arrived.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(arrived[static_cast<std::size_t>(i)], i);
    }
}

TEST(LongWorkTest, NestedWorkEndsFirst) {
    QWidget window;
    std::vector<int> order;
    EXPECT_TRUE(RunLongWork(&window, "Outer", [&](rt::TProgress& outer) {
        outer.Step(0, 2);
        EXPECT_TRUE(dialogs::LongWorkRunning());
        EXPECT_TRUE(RunLongWork(&window, "Inner", [&](rt::TProgress&) { order.push_back(1); }));
        order.push_back(2);
        outer.Step(1, 2);
    }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

} // namespace
