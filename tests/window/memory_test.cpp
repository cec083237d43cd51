// SPDX-License-Identifier: MIT
// The window at the end of memory: after a run that ran out of memory, the error box comes up
// with the reserve's room, the chart's file dialog opens and saves, the zoom resets and a small
// run works; where the reserve cannot be had, the dialog is refused with a reason instead of
// being opened. Every allocation of the test binary goes through the operator new below, which
// refuses large blocks on demand, as a system does near its limit.
#include "chart/chart_export.h"
#include "chart/chart_view.h"
#include "test_support.h"
#include "view_test_support.h"
#include "window/memory_reserve.h"
#include "window/unit1.h"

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
#include <gtest/gtest.h>
#include <new>

namespace {

// Blocks of this size or more are refused; 0: none is.
std::atomic<std::size_t> gRefusedFrom{0};

void* Allocate(std::size_t n) {
    const std::size_t from = gRefusedFrom.load(std::memory_order_relaxed);
    if (from != 0 && n >= from) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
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

// Answers the next file dialog with the path, as a user types it and presses Enter; counts
// the dialogs seen.
void AnswerNextDialog(const QString& path, int& seen) {
    auto* poll = new QTimer;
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

    void ChooseFromChartMenu(TChartView::MenuEntry entry) {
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
    window::ErrorPresenter previous_;
};

TEST_F(EndOfMemory, ARunThatRunsOutLeavesAWindowThatSavesResetsAndRuns) {
    QTemporaryDir dir;
    const QString path = dir.filePath("points.csv");
    int dialogs = 0;
    {
        const MemoryNearItsEnd nearItsEnd;
        Run("65535");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "Out of memory.");
        // The box had the reserve's room, and the reserve is back once the box is gone.
        EXPECT_FALSE(reserveDuringBox[0]);
        EXPECT_TRUE(window::MemoryReserveHeld());
        EXPECT_GT(form->Series3->Count(), 0u);

        // The chart's own file dialog, answered as a user does; the focus comes back.
        QWidget* const focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        AnswerNextDialog(path, dialogs);
        ChooseFromChartMenu(TChartView::SaveData);
        EXPECT_EQ(dialogs, 1);
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == focus; }));
        EXPECT_TRUE(window::MemoryReserveHeld());
        EXPECT_EQ(texts.size(), 1u);

        QWheelEvent wheel(
            QPointF(form->Chart1->chartLayout().plot.center()),
            form->Chart1->mapToGlobal(QPointF(form->Chart1->chartLayout().plot.center())), QPoint(),
            QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->Chart1, &wheel);
        ASSERT_TRUE(form->Chart1->isZoomed());
        ChooseFromChartMenu(TChartView::ResetZoom);
        EXPECT_FALSE(form->Chart1->isZoomed());
    }
    // The file is whole: a header and one row per point.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), chart::CsvText(form->Chart1Model()));

    // Memory back: a small run.
    Run("10");
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_EQ(form->Series1->Count(), 11u);
    EXPECT_TRUE(window::MemoryReserveHeld());
}

TEST_F(EndOfMemory, WithoutTheReserveTheDialogIsRefusedWithTheReason) {
    // More than any system gives.
    window::SetMemoryReserveSize(std::size_t{1} << 52);
    window::SpendMemoryReserve();
    QTemporaryDir dir;
    int dialogs = 0;
    AnswerNextDialog(dir.filePath("points.csv"), dialogs);
    ChooseFromChartMenu(TChartView::SaveData);
    QTest::qWait(100);
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Not enough memory to open the file dialog.");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // Once the system can give the reserve again, the dialog opens.
    window::SetMemoryReserveSize(window::kMemoryReserveSize);
    AnswerNextDialog(dir.filePath("points.csv"), dialogs);
    ChooseFromChartMenu(TChartView::SaveData);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("points.csv")));
    EXPECT_TRUE(window::MemoryReserveHeld());
}

} // namespace
