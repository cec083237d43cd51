// SPDX-License-Identifier: MIT
// The convergence study's window: its rows, cells, orders, copy, list and chart with exports.
#include "chart/widget/chart_view.h"
#include "runtime/fpu.h"
#include "study_windows/study_chart.h"
#include "study_windows/study_window.h"
#include "study_windows/table_copy.h"
#include "view_test_support.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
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
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace {

class StudyWindowTest : public TWindowFixture<study_windows::TStudyWindow> {};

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

// Node counts typed more than once: no slope from one step, a number from two.
TEST_F(StudyWindowTest, FittedOrderOfRepeatedCounts) {
    window.countsEdit()->setText("8 8 8 8 8 8 8 8 8 8");
    window.runStudy();
    ASSERT_EQ(window.table()->rowCount(), 10);
    EXPECT_EQ(window.table()->item(9, 6)->text(), "\u2013");
    EXPECT_TRUE(window.ordersText().endsWith("y1 \u2013, y2 \u2013"))
        << window.ordersText().toStdString();
    window.countsEdit()->setText("8 8 16");
    window.runStudy();
    ASSERT_TRUE(window.study().fitted1 && window.study().fitted2);
    EXPECT_TRUE(
        window.ordersText().endsWith("y1 " + study_windows::OrderText(window.study().fitted1) +
                                     ", y2 " + study_windows::OrderText(window.study().fitted2)))
        << window.ordersText().toStdString();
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
    // Beside decimal commas the two orders are parted by a semicolon, not by a comma.
    window.countsEdit()->setText("8 16");
    window.runStudy();
    const QString orders = study_windows::OrderText(window.study().fitted1) + "; y2 " +
                           study_windows::OrderText(window.study().fitted2);
    EXPECT_TRUE(window.ordersText().endsWith("y1 " + orders)) << window.ordersText().toStdString();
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
    // Each point marked; the fitted orders in the legend's rows, as the window states them.
    EXPECT_TRUE(c.Series(0).Pointer.Visible);
    EXPECT_TRUE(c.Series(1).Pointer.Visible);
    EXPECT_FALSE(slope.Pointer.Visible);
    ASSERT_TRUE(window.study().fitted1 && window.study().fitted2);
    char expected[64];
    std::snprintf(expected, sizeof expected, "M1 = max |y1 \u2212 2x|, fitted %.3f",
                  *window.study().fitted1);
    EXPECT_EQ(c.Series(0).Title, expected);
    std::snprintf(expected, sizeof expected, "M2 = max |y2 \u2212 e^x|, fitted %.3f",
                  *window.study().fitted2);
    EXPECT_EQ(c.Series(1).Title, expected);
    EXPECT_NEAR(*window.study().fitted1, 1.0, 0.2);
    // With one row there is no order to fit, and the rows say only what they are.
    window.countsEdit()->setText("8");
    window.runStudy();
    EXPECT_EQ(c.Series(0).Title, "M1 = max |y1 \u2212 2x|");
    EXPECT_EQ(c.Series(1).Title, "M2 = max |y2 \u2212 e^x|");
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
    // The series by its legend's text, the fitted order in it (quoted for its comma).
    EXPECT_TRUE(lines[1].startsWith("\"M1 = max |y1 \u2212 2x|, fitted 0.9"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("\",0.09375,")) << lines[1].toStdString();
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

// Several methods and arithmetics: a group of rows per combination with its method and
// arithmetic at the end, fitted orders per combination, and the curves of each with the
// reference slopes of the chosen orders; back to Euler in extended alone, the one study again.
TEST_F(StudyWindowTest, SeveralCombinations) {
    using methods::TArithmetic;
    using methods::TMethod;
    window.countsEdit()->setText("8 16 32");
    window.methodBox(TMethod::Euler)->setChecked(false);
    window.methodBox(TMethod::Heun)->setChecked(true);
    window.methodBox(TMethod::Rk4)->setChecked(true);
    window.arithmeticBox(TArithmetic::Single)->setChecked(true);
    window.runStudy();
    ASSERT_EQ(window.studies().size(), 4u);
    QTableWidget& table = *window.table();
    ASSERT_EQ(table.columnCount(), 10);
    ASSERT_EQ(table.rowCount(), 12);
    EXPECT_EQ(table.horizontalHeaderItem(8)->text(), "method");
    EXPECT_EQ(table.horizontalHeaderItem(9)->text(), "arithmetic");
    const char* expected[4][2] = {
        {"Heun", "extended"}, {"Heun", "single"}, {"RK4", "extended"}, {"RK4", "single"}};
    for (int g = 0; g < 4; ++g) {
        const study::TStudy& s = window.studies()[static_cast<std::size_t>(g)];
        const study::TStudy alone =
            study::RunStudy("1", "4", "2", {"8", "16", "32"}, U'.', s.method, s.arithmetic);
        for (int k = 0; k < 3; ++k) {
            const int r = 3 * g + k;
            EXPECT_EQ(table.item(r, 8)->text(), expected[g][0]);
            EXPECT_EQ(table.item(r, 9)->text(), expected[g][1]);
            EXPECT_EQ(table.item(r, 5)->text(),
                      study_windows::StudyNumber(alone.rows[static_cast<std::size_t>(k)].m2));
        }
        // Each group's orders are its own: none on its first row.
        EXPECT_EQ(table.item(3 * g, 7)->text(), "\u2013");
        EXPECT_EQ(table.item(3 * g + 1, 7)->text(), study_windows::OrderText(alone.rows[1].order2));
        EXPECT_TRUE(window.ordersText().contains(QStringLiteral("%1, %2: y1 %3, y2 %4")
                                                     .arg(expected[g][0], expected[g][1],
                                                          study_windows::OrderText(alone.fitted1),
                                                          study_windows::OrderText(alone.fitted2))))
            << window.ordersText().toStdString();
    }
    const chart::TChart& c = *window.chartView()->chart();
    ASSERT_GE(c.SeriesCount(), 10u);
    // Each curve's legend row names its combination and its fitted order; its points marked.
    EXPECT_EQ(c.Series(6).Title.rfind("RK4, single, M1, fitted ", 0), 0u) << c.Series(6).Title;
    EXPECT_EQ(c.Series(7).Title.rfind("RK4, single, M2, fitted ", 0), 0u) << c.Series(7).Title;
    EXPECT_TRUE(c.Series(6).Pointer.Visible);
    EXPECT_EQ(c.Series(6).Pointer.Style, chart::psCircle);
    EXPECT_EQ(c.Series(7).Pointer.Style, chart::psRectangle);
    EXPECT_EQ(c.Series(6).SeriesColor, c.Series(7).SeriesColor);
    EXPECT_NE(c.Series(6).SeriesColor, c.Series(4).SeriesColor);
    EXPECT_EQ(c.Series(6).LinePen.Style, chart::psSolid);
    EXPECT_EQ(c.Series(7).LinePen.Style, chart::psDash);
    EXPECT_EQ(c.Series(7).Count(), 3u);
    // The slopes of the chosen orders, 2 and 4, through the middle of their methods' points.
    EXPECT_EQ(c.Series(8).Title, "slope 2");
    EXPECT_EQ(c.Series(9).Title, "slope 4");
    ASSERT_EQ(c.Series(9).Count(), 2u);
    EXPECT_EQ(c.Series(9).LinePen.Style, chart::psDot);
    EXPECT_NEAR(c.Series(9).YValue(1) / c.Series(9).YValue(0), 256.0, 1e-9);
    EXPECT_NEAR(c.Series(8).YValue(1) / c.Series(8).YValue(0), 16.0, 1e-9);
    for (std::size_t i = 10; i < c.SeriesCount(); ++i) {
        EXPECT_FALSE(c.Series(i).ShowInLegend);
    }

    // Back to the first choice: today's table, orders and chart.
    window.methodBox(TMethod::Euler)->setChecked(true);
    window.methodBox(TMethod::Heun)->setChecked(false);
    window.methodBox(TMethod::Rk4)->setChecked(false);
    window.arithmeticBox(TArithmetic::Single)->setChecked(false);
    window.runStudy();
    EXPECT_EQ(table.columnCount(), 8);
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_TRUE(
        window.ordersText().startsWith("Fitted order (least squares of ln M against ln |h|): y1 "));
    EXPECT_EQ(c.Series(0).Title.rfind("M1 = max |y1 \u2212 2x|, fitted ", 0), 0u);
    EXPECT_EQ(c.Series(1).LinePen.Style, chart::psSolid);
    EXPECT_EQ(c.Series(2).Title, "slope 1");
    EXPECT_FALSE(c.Series(2).Pointer.Visible);
    EXPECT_EQ(c.Series(2).LinePen.Style, chart::psDash);
    for (std::size_t i = 3; i < c.SeriesCount(); ++i) {
        EXPECT_FALSE(c.Series(i).ShowInLegend);
        EXPECT_EQ(c.Series(i).Count(), 0u);
    }
    EXPECT_EQ(c.Series(0).Count(), 3u);

    // No method, or no arithmetic: the window says so and keeps its rows.
    window.methodBox(TMethod::Euler)->setChecked(false);
    window.runStudy();
    EXPECT_EQ(window.problemText(), "Choose at least one method and one arithmetic.");
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(window.methodBox(TMethod::Midpoint)->accessibleName(), "Method Midpoint");
    EXPECT_EQ(window.arithmeticBox(TArithmetic::Double)->accessibleName(), "Arithmetic double");
}

} // namespace
