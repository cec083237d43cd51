// SPDX-License-Identifier: MIT
// The long work of the windows, cancelled: a save of millions of points, the largest study,
// a copy of every row of the table of nodes. Each stops soon after the Cancel (or the end of
// the program) and leaves nothing behind; the window's events go on meanwhile.
#include "chart/widget/chart_view.h"
#include "dialogs/long_work.h"
#include "long_work_support.h"
#include "runtime/fpu.h"
#include "study_windows/node_table_window.h"
#include "study_windows/study_window.h"
#include "study_windows/table_copy.h"
#include "view_test_support.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The bounds of these tests leave room for a slow or busy machine (and the sanitizers); the
// goal of some 0.2 s from a Cancel to the end of the work is met in the real program.
constexpr qint64 kStopBoundMs = 3000;
constexpr qint64 kGapBoundMs = 2000;

class LongWorkWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        rt::fpu::Initialise();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Says which step waited too long.
    static void ExpectPrompt(const TDialogWatch& watch, qint64 end, const char* what) {
        ASSERT_GE(watch.ShownAt(), 0) << what << ": no progress dialog came";
        // For the record: how long the work took to stop on this machine.
        std::printf("%s: the dialog at %lld ms, the work stopped %lld ms after the Cancel\n", what,
                    static_cast<long long>(watch.ShownAt()),
                    static_cast<long long>(end - watch.ActedAt()));
        EXPECT_GE(watch.ShownAt(), dialogs::kProgressDelayMs) << what << ": the dialog came early";
        EXPECT_LT(end - watch.ActedAt(), kStopBoundMs)
            << what << ": the wait for the work to stop after the Cancel";
        EXPECT_LT(watch.LongestGap(), kGapBoundMs) << what << ": the window's events waited";
        EXPECT_EQ(TDialogWatch::Dialog(), nullptr) << what << ": the dialog stayed";
    }
};

// A chart of one series of four million points with a long title: its CSV (some 900 MB, a
// title a row) takes more than a second to write on a fast machine.
struct TLargeChart {
    TLargeChart() {
        chart::TLineSeries& s = chart.AddSeries("Series1");
        s.Title = std::string(200, 'T');
        for (int i = 0; i < 4'000'000; ++i) {
            s.AddPoint(i * 0.25, i * 1e-3, chart::clTeeColor);
        }
        view.resize(400, 250);
        view.setChart(&chart);
        view.show();
    }
    ~TLargeChart() { view.setChart(nullptr); }
    chart::TChart chart;
    chart::TChartView view;
};

TEST_F(LongWorkWindowsTest, ACancelledCsvSaveLeavesTheOldFile) {
    TLargeChart large;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large.view));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("points.csv");
    const QByteArray old = "series,x,y\nold,1,2\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    for (const bool byTerminate : {false, true}) {
        SCOPED_TRACE(byTerminate ? "by the end of the program" : "by Cancel");
        const TDialogWatch watch =
            byTerminate ? TDialogWatch([](QProgressDialog&) { dialogs::CancelLongWork(); })
                        : TDialogWatch();
        EXPECT_FALSE(large.view.saveData(path));
        ExpectPrompt(watch, watch.Elapsed(), "the CSV save");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"points.csv"})
            << "a temporary file was left";
    }
}

TEST_F(LongWorkWindowsTest, ACancelledStudyKeepsTheRowsDone) {
    std::array<std::string, 3> texts{"1", "4", "20"};
    study_windows::TStudyWindow window{[&texts] { return texts; }, [] { return U'.'; }};
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QString counts;
    for (int i = 0; i < 100; ++i) {
        counts += "65535 ";
    }
    window.countsEdit()->setText(counts);
    // Rows come as they are done: some are in the table before the study ends.
    int rowsSeen = 0;
    for (const bool byTerminate : {false, true}) {
        SCOPED_TRACE(byTerminate ? "by the end of the program" : "by Cancel");
        TDialogWatch watch([&](QProgressDialog& dialog) {
            rowsSeen = window.table()->rowCount();
            if (byTerminate) {
                dialogs::CancelLongWork();
            } else {
                TDialogWatch::Cancel(dialog);
            }
        });
        window.runStudy();
        ExpectPrompt(watch, watch.Elapsed(), "the study");
        const std::size_t done = window.study().rows.size();
        EXPECT_LT(done, 100u);
        EXPECT_EQ(window.table()->rowCount(), static_cast<int>(done));
        EXPECT_GE(static_cast<int>(done), rowsSeen);
        EXPECT_TRUE(window.problemText().contains("cancelled"))
            << window.problemText().toStdString();
        EXPECT_FALSE(window.study().fitted1);
    }
    // A study to its end after a cancelled one.
    window.countsEdit()->setText("8 16 32");
    window.runStudy();
    ASSERT_EQ(window.study().rows.size(), 3u);
    EXPECT_TRUE(window.study().fitted1);
    EXPECT_TRUE(window.problemText().isEmpty());
}

TEST_F(LongWorkWindowsTest, ACancelledCopyLeavesTheClipboard) {
    chart::TChart chart;
    core::CreateChart1(chart);
    Solve(chart, 1, 4, 2, 65535);
    study_windows::TNodeTableWindow window(chart, [] { return U'.'; });
    window.refresh();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.table()->selectAll();
    for (const bool byTerminate : {false, true}) {
        SCOPED_TRACE(byTerminate ? "by the end of the program" : "by Cancel");
        QApplication::clipboard()->setText("before");
        const TDialogWatch watch =
            byTerminate ? TDialogWatch([](QProgressDialog&) { dialogs::CancelLongWork(); })
                        : TDialogWatch();
        const bool copied = study_windows::CopySelection(*window.table());
        if (copied && watch.ShownAt() < 0) {
            GTEST_SKIP() << "the copy of 65536 rows ended within half a second: nothing to cancel";
        }
        EXPECT_FALSE(copied);
        ExpectPrompt(watch, watch.Elapsed(), "the copy");
        EXPECT_EQ(QApplication::clipboard()->text(), "before");
    }
}

// A table of 65536 rows of 64 numbers: its copy takes well over half a second on any
// machine, so that its dialog comes and its Cancel can be tested.
class TWideModel final : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return 65536; }
    int columnCount(const QModelIndex& = {}) const override { return 64; }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole
                   ? QVariant(QString::number(index.row() * 64.0 + index.column() + 0.5))
                   : QVariant();
    }
};

TEST_F(LongWorkWindowsTest, ACancelledWideCopyLeavesTheClipboard) {
    TWideModel model;
    QTableView view;
    view.setModel(&model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.selectAll();
    for (const bool byTerminate : {false, true}) {
        SCOPED_TRACE(byTerminate ? "by the end of the program" : "by Cancel");
        QApplication::clipboard()->setText("before");
        const TDialogWatch watch =
            byTerminate ? TDialogWatch([](QProgressDialog&) { dialogs::CancelLongWork(); })
                        : TDialogWatch();
        EXPECT_FALSE(study_windows::CopySelection(view));
        ExpectPrompt(watch, watch.Elapsed(), "the copy");
        EXPECT_EQ(QApplication::clipboard()->text(), "before");
    }
}

TEST_F(LongWorkWindowsTest, ANewRunCancelsTheCopy) {
    chart::TChart chart;
    core::CreateChart1(chart);
    Solve(chart, 1, 4, 2, 65535);
    study_windows::TNodeTableWindow window(chart, [] { return U'.'; });
    window.refresh();
    window.table()->selectAll();
    QApplication::clipboard()->setText("before");
    // The run of the main window, while the copy processes the events.
    QTimer::singleShot(50, [&] {
        chart.Series(0).Clear();
        window.refresh();
    });
    EXPECT_FALSE(study_windows::CopySelection(*window.table()));
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

} // namespace
