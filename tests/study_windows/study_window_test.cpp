// SPDX-License-Identifier: MIT
// The convergence study's window: its rows, cells, orders, copy, list and chart with exports.
#include "chart/widget/chart_view.h"
#include "runtime/fpu.h"
#include "study_windows/study_chart.h"
#include "study_windows/study_window.h"
#include "study_windows/table_copy.h"
#include "view_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace {

class StudyWindowTest : public testing::Test {
protected:
    void SetUp() override {
        rt::fpu::Initialise();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    std::array<std::string, 3> texts{"1", "4", "2"};
    study_windows::TStudyWindow window{[this] { return texts; }, [] { return U'.'; }};
};

// What a study started by the window's own controls throws (the end of memory, say) goes to
// the owner's guard and no further; the rows shown stay.
TEST(StudyWindowGuard, TheControlsRunTheStudyThroughTheOwnersGuard) {
    rt::fpu::Initialise();
    bool outOfMemory = false;
    std::vector<std::string> guarded;
    study_windows::TStudyWindow window{[&]() -> std::array<std::string, 3> {
                                           if (outOfMemory) {
                                               throw std::bad_alloc();
                                           }
                                           return {"1", "4", "2"};
                                       },
                                       [] { return U'.'; },
                                       {},
                                       nullptr,
                                       [&](const std::function<void()>& handler) {
                                           try {
                                               handler();
                                               guarded.emplace_back("ran");
                                           } catch (const std::exception& e) {
                                               guarded.emplace_back(e.what());
                                           }
                                       }};
    window.countsEdit()->setText("8 16");
    struct TCase {
        const char* name;
        std::function<void()> start;
    };
    const TCase cases[] = {
        {"button", [&] { window.runButton()->click(); }},
        {"Enter", [&] { QTest::keyClick(window.countsEdit(), Qt::Key_Return); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        guarded.clear();
        outOfMemory = false;
        c.start();
        ASSERT_EQ(guarded, std::vector<std::string>{"ran"});
        ASSERT_EQ(window.table()->rowCount(), 2);
        outOfMemory = true;
        c.start();
        ASSERT_EQ(guarded.size(), 2u);
        EXPECT_EQ(guarded[1], std::bad_alloc().what());
        EXPECT_EQ(window.table()->rowCount(), 2);
    }
}

TEST_F(StudyWindowTest, RowsAndCellsOfTheDefaultList) {
    window.runStudy();
    QTableWidget& table = *window.table();
    ASSERT_EQ(table.rowCount(), 14);
    ASSERT_EQ(table.columnCount(), 8);
    const study::TStudy& s = window.study();
    EXPECT_EQ(table.item(0, 0)->text(), "8");
    EXPECT_EQ(table.item(0, 1)->text(), "0.375");
    EXPECT_EQ(table.item(13, 0)->text(), "65535");
    // Each number as the study computed it, to ten significant digits.
    for (int r = 0; r < 14; ++r) {
        const study::TStudyRow& row = s.rows[static_cast<std::size_t>(r)];
        EXPECT_EQ(table.item(r, 2)->text(), study_windows::StudyNumber(row.e1));
        EXPECT_EQ(table.item(r, 4)->text(), study_windows::StudyNumber(row.m1));
        EXPECT_EQ(table.item(r, 5)->text(), study_windows::StudyNumber(row.m2));
    }
    EXPECT_EQ(table.item(0, 6)->text(), "\u2013");
    EXPECT_EQ(table.item(13, 7)->text(), study_windows::OrderText(s.rows[13].order2));
    EXPECT_TRUE(table.item(13, 7)->text().startsWith("0.99") ||
                table.item(13, 7)->text().startsWith("1.00"));
    EXPECT_TRUE(window.ordersText().contains(study_windows::OrderText(s.fitted1)));
    EXPECT_TRUE(window.ordersText().contains(study_windows::OrderText(s.fitted2)));
    EXPECT_EQ(study_windows::OrderText(s.fitted1).size(), 6); // 0.9930
}

TEST_F(StudyWindowTest, ErrorRowsAndTheInputsOfNow) {
    window.countsEdit()->setText("8 abc; 0 16");
    window.runStudy();
    QTableWidget& table = *window.table();
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.item(1, 0)->text(), "abc");
    EXPECT_EQ(table.item(1, 1)->text(), "EConvertError: 'abc' is not a valid integer value");
    EXPECT_EQ(table.columnSpan(1, 1), 7);
    EXPECT_EQ(table.item(2, 1)->text(), "EZeroDivide: Floating point division by zero");
    EXPECT_EQ(table.columnSpan(3, 1), 1);
    // A run takes the texts at the moment it starts.
    texts[0] = "0";
    window.runStudy();
    EXPECT_EQ(table.item(0, 1)->text(), "EInvalidOp: Invalid floating point operation");
    EXPECT_TRUE(window.ordersText().endsWith("y1 \u2013, y2 \u2013"));
}

TEST_F(StudyWindowTest, TheListHoldsOneToAHundredCounts) {
    window.runStudy();
    QString many;
    for (int i = 1; i <= 101; ++i) {
        many += QString::number(i) + " ";
    }
    window.countsEdit()->setText(many);
    window.runStudy();
    EXPECT_EQ(window.problemText(), "At most 100 node counts, not 101.");
    EXPECT_EQ(window.table()->rowCount(), 14); // the rows shown stay
    window.countsEdit()->setText("  ");
    window.runStudy();
    EXPECT_EQ(window.problemText(), "Give at least one node count.");
    many.chop(5); // 1 to 100 (the last " 101 " goes)
    window.countsEdit()->setText(many);
    window.runStudy();
    EXPECT_EQ(window.problemText(), "");
    EXPECT_EQ(window.table()->rowCount(), 100);
}

TEST_F(StudyWindowTest, CopiesTheSelectedCellsAsTabSeparatedText) {
    window.countsEdit()->setText("8 16 x");
    window.runStudy();
    QTableWidget& table = *window.table();
    table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    const QString expected = "8\t0.375\n16\t0.1875\n";
    EXPECT_EQ(study_windows::SelectedText(table), expected);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    // The copy carries the header of the columns selected.
    EXPECT_EQ(QApplication::clipboard()->text(), "n\th\n" + expected);
    // Cells not selected among those that are stay empty.
    table.clearSelection();
    table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    table.setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
    EXPECT_EQ(study_windows::SelectedText(table), "8\t\n\t0.1875\n");
}

TEST_F(StudyWindowTest, RussianDecimalComma) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    window.countsEdit()->setText("8");
    window.runStudy();
    EXPECT_EQ(window.table()->item(0, 1)->text(), "0,375");
    EXPECT_EQ(study_windows::OrderText(0.99304), "0,9930");
}

TEST_F(StudyWindowTest, ChartOfTheLargestErrorsOnLogLogAxes) {
    window.countsEdit()->setText("8 16 0 32");
    window.runStudy();
    chart::TChartView& view = *window.chartView();
    EXPECT_TRUE(view.logarithmicX());
    EXPECT_TRUE(view.logarithmicY());
    const chart::TChart& c = *view.chart();
    ASSERT_EQ(c.SeriesCount(), 3u);
    // The rows that ran, at |h|: 3/8, 3/16, 3/32.
    ASSERT_EQ(c.Series(0).Count(), 3u);
    ASSERT_EQ(c.Series(1).Count(), 3u);
    EXPECT_EQ(c.Series(0).XValue(0), 3.0 / 32);
    EXPECT_EQ(c.Series(0).YValue(2), static_cast<double>(window.study().rows[0].m1));
    EXPECT_EQ(c.Series(1).YValue(1), static_cast<double>(window.study().rows[1].m2));
    // The line of slope 1 across the span of |h|.
    const chart::TLineSeries& slope = c.Series(2);
    ASSERT_EQ(slope.Count(), 2u);
    EXPECT_EQ(slope.LinePen.Style, chart::psDash);
    EXPECT_EQ(slope.XValue(0), 3.0 / 32);
    EXPECT_EQ(slope.XValue(1), 3.0 / 8);
    EXPECT_NEAR(slope.YValue(1) / slope.YValue(0), 4.0, 1e-12);
}

TEST_F(StudyWindowTest, TheChartsExports) {
    window.countsEdit()->setText("8 16 32");
    window.runStudy();
    window.resize(800, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    chart::TChartView& view = *window.chartView();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString csv = dir.filePath("study.csv");
    view.saveData(csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 3 + 3 + 2);
    EXPECT_EQ(lines[0], "series,x,y");
    EXPECT_TRUE(lines[1].startsWith("M1 = max |y1 \u2212 2x|,0.09375,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[7].startsWith("slope 1,0.09375,")) << lines[7].toStdString();

    const QString png = dir.filePath("study.png");
    view.savePicture(png, 2);
    const QImage image(png);
    EXPECT_EQ(image.size(), view.size() * 2);
    const QString svg = dir.filePath("study.svg");
    view.savePicture(svg);
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray drawing = svgFile.readAll();
    EXPECT_TRUE(drawing.contains("<svg"));
    // The dashed reference line.
    EXPECT_TRUE(drawing.contains("stroke-dasharray")) << drawing.left(200).toStdString();
    const QString pdf = dir.filePath("study.pdf");
    view.savePicture(pdf);
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.read(5) == "%PDF-");
    // No file but the four.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);

    // The picture: red and blue lines and the dark dashed line in the plot.
    const QImage shown = Render(view);
    const QRect plot = view.chartLayout().plot;
    EXPECT_GT(Count(shown, plot, kRed), 20);
    EXPECT_GT(Count(shown, plot, qRgb(0, 0, 255)), 20);
    EXPECT_GT(CountWhere(shown, plot.adjusted(2, 2, -2, -2), Dark), 10);
}

} // namespace
