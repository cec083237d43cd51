// SPDX-License-Identifier: MIT
// The window at the end of memory: after a run that ran out of memory, the error box comes up
// with the reserve's room, the chart's file dialog opens and saves, the zoom resets and a small
// run works; where the reserve cannot be had, the dialog is refused with a reason instead of
// being opened; an error whose box cannot even be posted leaves the reserve held. Every
// allocation of the test binary, in every form of operator new, can be refused: large blocks
// on demand, as a system does near its limit, or every block of one thread.
#include "chart/io/chart_export.h"
#include "chart/model/large_arrays.h"
#include "chart/widget/chart_view.h"
#include "replaced_new.h"
#include "test_support.h"
#include "view_test_support.h"
#include "window/errors/error_display.h"
#include "window/errors/error_presenter.h"
#include "window/errors/memory_reserve.h"
#include "window/form/unit1.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Blocks of this size or more are refused; 0: none is.
std::atomic<std::size_t> gRefusedFrom{0};
// Every block asked for on this thread is refused.
thread_local bool tRefuseAll = false;

} // namespace

bool RefuseAllocation(std::size_t n) noexcept {
    const std::size_t from = gRefusedFrom.load(std::memory_order_relaxed);
    return tRefuseAll || (from != 0 && n >= from);
}

namespace {

// Large blocks refused while it lives.
class MemoryNearItsEnd {
public:
    MemoryNearItsEnd() { gRefusedFrom = 256 << 10; }
    ~MemoryNearItsEnd() { gRefusedFrom = 0; }
    MemoryNearItsEnd(const MemoryNearItsEnd&) = delete;
    MemoryNearItsEnd& operator=(const MemoryNearItsEnd&) = delete;
};

// Every allocation of this thread refused while it lives.
class NoMemoryLeft {
public:
    NoMemoryLeft() { tRefuseAll = true; }
    ~NoMemoryLeft() { tRefuseAll = false; }
    NoMemoryLeft(const NoMemoryLeft&) = delete;
    NoMemoryLeft& operator=(const NoMemoryLeft&) = delete;
};

// Answers the next file dialog with the path, as a user types it and presses Enter; counts
// the dialogs seen. Gives up after a few seconds, or when owner is destroyed.
void AnswerNextDialog(QObject* owner, const QString& path, int& seen) {
    auto* poll = new QTimer(owner);
    poll->setInterval(10);
    QTimer::singleShot(8000, poll, [poll] { poll->deleteLater(); });
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path, &seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        ++seen;
        poll->deleteLater();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll->start();
}

class EndOfMemory : public ShownForm {
protected:
    void SetUp() override {
        window::SetMemoryReserveSize(window::kMemoryReserveSize);
        ASSERT_TRUE(window::RetakeMemoryReserve());
        ShownForm::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // What the error box had while it was up.
        previous_ = window::SetErrorPresenter([this](const QString&, const QString& text) {
            texts.push_back(text);
            reserveDuringBox.push_back(window::MemoryReserveHeld());
        });
    }
    void TearDown() override {
        window::SetErrorPresenter(previous_);
        window::SetMemoryReserveSize(window::kMemoryReserveSize);
    }

    void ChooseFromChartMenu(chart::TMenuEntry entry) {
        MenuAnswer pick(entry);
        QTest::mouseClick(form->Chart1, Qt::RightButton, {},
                          form->Chart1->chartLayout().plot.center());
        EXPECT_EQ(pick.seen, 1);
    }

    void Run(const char* nodes) {
        form->Edit4->setText(nodes);
        form->Button1->click();
    }

    std::vector<QString> texts;
    std::vector<bool> reserveDuringBox;

private:
    window::TErrorPresenter previous_;
};

// Three times over, as memory can run out again once the reserve has been given back and
// taken again.
TEST_F(EndOfMemory, ARunThatRunsOutLeavesAWindowThatSavesResetsAndRuns) {
    QTemporaryDir dir;
    int dialogs = 0;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QString path = dir.filePath(QStringLiteral("points%1.csv").arg(round));
        {
            const MemoryNearItsEnd nearItsEnd;
            Run("65535");
            ASSERT_EQ(texts.size(), std::size_t(round));
            EXPECT_EQ(texts.back(), "Out of memory.");
            // The box had the reserve's room, and the reserve is back once the box is gone.
            EXPECT_FALSE(reserveDuringBox.back());
            EXPECT_TRUE(window::MemoryReserveHeld());
            EXPECT_GT(form->Series3->Count(), 0u);

            // The chart's own file dialog, answered as a user does; the focus comes back. The
            // window has it again once the error box is gone and the window is active again.
            ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() != nullptr; }));
            QWidget* const focus = QApplication::focusWidget();
            AnswerNextDialog(form.get(), path, dialogs);
            ChooseFromChartMenu(chart::TMenuEntry::SaveData);
            EXPECT_EQ(dialogs, round);
            EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == focus; }));
            EXPECT_TRUE(window::MemoryReserveHeld());
            EXPECT_EQ(texts.size(), std::size_t(round));

            QWheelEvent wheel(
                QPointF(form->Chart1->chartLayout().plot.center()),
                form->Chart1->mapToGlobal(QPointF(form->Chart1->chartLayout().plot.center())),
                QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(form->Chart1, &wheel);
            ASSERT_TRUE(form->Chart1->isZoomed());
            ChooseFromChartMenu(chart::TMenuEntry::ResetZoom);
            EXPECT_FALSE(form->Chart1->isZoomed());
        }
        // The file is whole: a header and one row per point.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), chart::CsvText(form->chart1Model()));
    }

    // Memory back: a small run.
    Run("10");
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(form->Series1->Count(), 11u);
    EXPECT_TRUE(window::MemoryReserveHeld());
}

// After "Out of memory.", runs whose points need no large array succeed, also where the
// reference curves would merge two earlier runs at once for the next one (runs of 20000
// steps): that merge waits for memory rather than fail every later run.
TEST_F(EndOfMemory, SmallRunsSucceedAfterTheEndOfMemory) {
    Run("20000");
    Run("20000");
    ASSERT_TRUE(texts.empty());
    const std::size_t kept = form->Series3->Count();
    const MemoryNearItsEnd nearItsEnd;
    Run("20000");
    ASSERT_EQ(texts, std::vector<QString>{"Out of memory."});
    EXPECT_TRUE(window::MemoryReserveHeld());
    std::size_t before = form->Series3->Count();
    EXPECT_GT(before, kept);
    for (const int n : {1, 8}) {
        SCOPED_TRACE(n);
        Run(std::to_string(n).c_str());
        EXPECT_EQ(texts.size(), 1u);
        EXPECT_EQ(form->Series1->Count(), std::size_t(n) + 1);
        EXPECT_EQ(form->Series2->Count(), std::size_t(n) + 1);
        EXPECT_EQ(form->Series3->Count(), before + std::size_t(n) + 1);
        before = form->Series3->Count();
    }
}

// An error of a painting handler whose box cannot be posted for want of memory: the reserve,
// given back for the box, is taken again at once.
TEST_F(EndOfMemory, AnErrorThatCannotBePostedLeavesTheReserveHeld) {
    ASSERT_TRUE(window::MemoryReserveHeld());
    try {
        throw std::bad_alloc();
    } catch (...) {
        const NoMemoryLeft none;
        window::PostCurrentException();
    }
    EXPECT_TRUE(window::MemoryReserveHeld());
    // Nothing was posted.
    QTest::qWait(50);
    EXPECT_TRUE(texts.empty());
}

TEST_F(EndOfMemory, WithoutTheReserveTheDialogIsRefusedWithTheReason) {
    // More than any system gives.
    window::SetMemoryReserveSize(std::size_t{1} << 52);
    window::SpendMemoryReserve();
    QTemporaryDir dir;
    int dialogs = 0;
    AnswerNextDialog(form.get(), dir.filePath("points.csv"), dialogs);
    ChooseFromChartMenu(chart::TMenuEntry::SaveData);
    EXPECT_TRUE(WaitFor([&] { return !texts.empty(); }));
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Not enough memory to open the file dialog.");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // Once the system can give the reserve again, the dialog opens.
    window::SetMemoryReserveSize(window::kMemoryReserveSize);
    AnswerNextDialog(form.get(), dir.filePath("points.csv"), dialogs);
    ChooseFromChartMenu(chart::TMenuEntry::SaveData);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("points.csv")));
    EXPECT_TRUE(window::MemoryReserveHeld());
}

// Taking the reserve back leaves the memory that the heap keeps freed for the chart's arrays
// where it is, unless the reserve cannot be had without it.
TEST(MemoryReserve, IsTakenBackWithoutTheHeapsFreedMemoryUnlessItNeedsIt) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap's own counts are those of glibc's malloc";
#else
    // The heap kept as the program keeps it.
    chart::TuneHeap();
    constexpr std::size_t kBlock = std::size_t{16} << 20; // below the size mapped on its own
    struct Case {
        const char* name;
        std::size_t reserve;
        bool heapKept;
    };
    for (const Case& c : {Case{"the reserve can be had", window::kMemoryReserveSize, true},
                          // More than any system gives.
                          Case{"the reserve cannot be had", std::size_t{1} << 52, false}}) {
        SCOPED_TRACE(c.name);
        window::SetMemoryReserveSize(c.reserve);
        window::SpendMemoryReserve();
        // A chart's array, used and freed: its pages stay in the heap.
        void* block = std::malloc(kBlock);
        ASSERT_TRUE(block);
        std::memset(block, 1, kBlock);
        std::free(block);
        const std::size_t before = mallinfo2().arena;
        EXPECT_EQ(window::RetakeMemoryReserve(), c.heapKept);
        const std::size_t after = mallinfo2().arena;
        if (c.heapKept) {
            EXPECT_GT(after + kBlock / 2, before);
        } else {
            EXPECT_LT(after + kBlock / 2, before);
        }
    }
    window::SetMemoryReserveSize(window::kMemoryReserveSize);
    EXPECT_TRUE(window::RetakeMemoryReserve());
#endif
}

} // namespace
