// SPDX-License-Identifier: MIT
// "Compare methods": the runs of Heun, Midpoint and RK4 from the texts of the run shown, drawn
// beside it as the kept runs are drawn, in the pixels, the legend, the CSV, the SVG and the
// error view; off, the picture of the run alone; a method left out where its run faults.
#include "chart/io/chart_export.h"
#include "chart/model/compared_runs.h"
#include "chart/render/chart_layout.h"
#include "chart/widget/chart_menu.h"
#include "chart/widget/chart_view.h"
#include "core/method_comparison.h"
#include "view_test_support.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstdlib>
#include <exception>
#include <gtest/gtest.h>
#include <string>

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kOrange = qRgb(255, 140, 0);
const QRgb kTeal = qRgb(0, 160, 160);

// Chart1's model in a shown view with the main window's differences, nodes and comparer; the
// texts of the run shown are `texts`.
class ComparedRuns : public Chart1Model {
protected:
    void SetUp() override {
        Chart1Model::SetUp();
        view.setReadoutDifferences({{"y1 \u2212 2x", 0, 2}, {"y2 \u2212 e^x", 1, 3}});
        view.setReadoutNodeSeries({0, 1});
        view.setMethodComparer([this](chart::TComparedRuns& into) {
            core::CompareMethods(
                texts, U'.', [](methods::TMethod m) { return methods::MethodName(m); }, into);
        });
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // A click's run from the texts, and the events that follow it, whatever error ends it.
    void Run(const std::array<std::string, 4>& with) {
        texts = with;
        try {
            Solve(chart, std::stold(texts[0]), std::stold(texts[1]),
                  static_cast<std::uint16_t>(std::stoi(texts[2])),
                  static_cast<std::uint16_t>(std::stoi(texts[3])));
        } catch (const std::exception&) {
        }
        QApplication::processEvents();
    }

    void Choose(chart::TMenuEntry entry) {
        MenuAnswer menu(entry);
        view.openContextMenu(view.chartLayout().plot.center());
        QApplication::processEvents();
    }

    // The plot without its axes.
    QRect Inside() const { return view.chartLayout().plot.adjusted(2, 2, -2, -2); }

    std::string Csv() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.csv"));
        view.saveData(path);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }

    std::array<std::string, 4> texts{"1", "4", "2", "10"};
};

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

TEST_F(ComparedRuns, OffByDefaultThePictureIsThatOfTheRunAloneToThePixel) {
    chart::TChart other;
    core::CreateChart1(other);
    chart::TChartView plain;
    plain.resize(view.size());
    plain.setChart(&other);
    plain.setReadoutDifferences({{"y1 \u2212 2x", 0, 2}, {"y2 \u2212 e^x", 1, 3}});
    plain.setReadoutNodeSeries({0, 1});
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));

    EXPECT_FALSE(view.compareMethods());
    Run({"1", "4", "2", "10"});
    Solve(other, 1, 4, 2, 10);
    QApplication::processEvents();
    EXPECT_TRUE(view.comparedRuns().Empty());
    // The pictures without what follows the mouse.
    EXPECT_EQ(view.picture(), plain.picture());
    EXPECT_EQ(view.picture(2), plain.picture(2));
    EXPECT_EQ(Count(view.picture(), Inside(), kBlack), 0);
    EXPECT_EQ(view.accessibleDescription(), plain.accessibleDescription());
    EXPECT_EQ(Csv().find("RK4"), std::string::npos);

    // A view without a comparer cannot turn it on.
    chart::TChartView none;
    none.setMethodComparer(nullptr);
    none.setCompareMethods(true);
    EXPECT_FALSE(none.compareMethods());
}

TEST_F(ComparedRuns, TheMenuEntryDrawsTheThreeMethodsWithALegendRowEach) {
    Run({"1", "4", "2", "10"});
    Choose(chart::CompareMethods);
    ASSERT_TRUE(view.compareMethods());
    const chart::TComparedRuns& runs = view.comparedRuns();
    ASSERT_EQ(runs.runs.size(), 3u);
    EXPECT_TRUE(runs.leftOut.empty());
    const char* const names[] = {"Heun", "Midpoint", "RK4"};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(runs.runs[k].name, names[k]);
        EXPECT_EQ(runs.runs[k].run.steps, 10u);
        ASSERT_EQ(runs.runs[k].run.curves.size(), 2u);
        EXPECT_EQ(runs.runs[k].run.curves[0].source, 0u);
        EXPECT_EQ(runs.runs[k].run.curves[1].source, 1u);
        EXPECT_EQ(runs.runs[k].run.curves[0].series->Count(), 11u);
    }
    const chart::TChartLayout& layout = view.chartLayout();
    ASSERT_EQ(layout.keptRows.size(), 3u);
    EXPECT_EQ(chart::RunRowText(layout.options, 2), QStringLiteral("RK4, n = 10"));
    EXPECT_TRUE(view.accessibleDescription().contains(
        QStringLiteral("Methods compared: Heun, n = 10; Midpoint, n = 10; RK4, n = 10")));

    // Each method's colour in the plot and in its legend row.
    const QImage image = Render(view);
    for (const QRgb colour : {kOrange, kTeal, kBlack}) {
        EXPECT_GT(Count(image, Inside(), colour), 40) << std::hex << colour;
    }
    EXPECT_GT(Count(image, layout.keptRows[0], kOrange), 5);
    EXPECT_GT(Count(image, layout.keptRows[1], kTeal), 5);

    // RK4's y2 lies on e^x, where Euler's is visibly off: black pixels where e^x ends, Euler's
    // last node rows away from it.
    const chart::TLineSeries& rk4 = *runs.runs[2].run.curves[1].series;
    const std::size_t end = rk4.Count() - 1;
    const double lastX = rk4.XValue(end);
    chart::TPoint exact;
    chart::TPoint euler;
    ASSERT_TRUE(chart.Series(3).LastAt(lastX, exact));
    ASSERT_TRUE(chart.Series(1).LastAt(lastX, euler));
    EXPECT_LE(std::abs(layout.YPixel(rk4.YValue(end)) - layout.YPixel(exact.y)), 1);
    EXPECT_GT(std::abs(layout.YPixel(euler.y) - layout.YPixel(exact.y)), 20);
    int nearRk4 = 0;
    for (std::size_t i = 1; i < rk4.Count(); ++i) {
        const auto px = static_cast<int>(layout.XPixel(rk4.XValue(i)));
        const auto py = static_cast<int>(layout.YPixel(rk4.YValue(i)));
        nearRk4 += Count(image, QRect(px - 4, py - 4, 9, 9).intersected(Inside()), kBlack) > 0;
    }
    EXPECT_GE(nearRk4, 8);

    // Turned off, the picture of the run alone again.
    Choose(chart::CompareMethods);
    EXPECT_FALSE(view.compareMethods());
    EXPECT_TRUE(view.comparedRuns().Empty());
    EXPECT_EQ(Count(view.picture(), Inside(), kOrange), 0);
}

TEST_F(ComparedRuns, ANewRunRefreshesTheComparison) {
    Run({"1", "4", "2", "10"});
    view.setCompareMethods(true);
    ASSERT_EQ(view.comparedRuns().runs.size(), 3u);
    Run({"1", "4", "2", "20"});
    ASSERT_EQ(view.comparedRuns().runs.size(), 3u);
    EXPECT_EQ(view.comparedRuns().runs[0].run.steps, 20u);
    EXPECT_EQ(view.comparedRuns().runs[2].run.curves[0].series->Count(), 21u);
    EXPECT_EQ(chart::RunRowText(view.chartLayout().options, 0), QStringLiteral("Heun, n = 20"));
}

TEST_F(ComparedRuns, TheCsvHasTheirRowsAndTheSvgTheirCurvesAndRows) {
    Run({"1", "4", "2", "10"});
    view.setCompareMethods(true);
    const std::string csv = Csv();
    for (const char* name : {"Heun", "Midpoint", "RK4"}) {
        for (const char* series : {"Series1", "Series2"}) {
            // Quoted, for the comma in it.
            const std::string label = "\"" + std::string(series) + " (" + name + ", n = 10)\",";
            EXPECT_EQ(Occurrences(csv, label), 11u) << label;
        }
    }
    // RK4's first node is the initial state: x = 1, y1 = 2.
    EXPECT_NE(csv.find("\"Series1 (RK4, n = 10)\",1,2\n"), std::string::npos);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.svg"));
    view.savePicture(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    for (const char* row : {"Heun, n = 10", "Midpoint, n = 10", "RK4, n = 10"}) {
        EXPECT_TRUE(svg.contains(QString::fromUtf8(row))) << row;
    }
    EXPECT_TRUE(svg.contains(QStringLiteral("#ff8c00"), Qt::CaseInsensitive));
    EXPECT_TRUE(svg.contains(QStringLiteral("#00a0a0"), Qt::CaseInsensitive));

    // The picture of PNG and PDF, and the clipboard's.
    for (const int scale : {1, 2}) {
        const QImage picture = view.picture(scale);
        const QRect inside(Inside().topLeft() * scale, Inside().size() * scale);
        EXPECT_GT(Count(picture, inside, kOrange), 40 * scale) << scale;
        EXPECT_GT(Count(picture, inside, kBlack), 40 * scale) << scale;
    }
    view.copyPicture();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_GT(Count(copied, Inside(), kTeal), 40);
}

TEST_F(ComparedRuns, TheErrorViewShowsTheirErrorsBesideTheRuns) {
    Run({"1", "4", "2", "10"});
    view.setCompareMethods(true);
    view.setErrorView(true);
    const chart::TChartLayout& layout = view.chartLayout();
    ASSERT_NE(layout.options.compared, nullptr);
    ASSERT_EQ(layout.options.compared->runs.size(), 3u);
    ASSERT_EQ(layout.keptRows.size(), 3u);
    // Beside each difference: y1 − 2x (0) and y2 − e^x (1).
    const chart::TKeptRun& rk4 = layout.options.compared->runs[2].run;
    ASSERT_EQ(rk4.curves.size(), 2u);
    EXPECT_EQ(rk4.curves[0].source, 0u);
    EXPECT_EQ(rk4.curves[1].source, 1u);
    ASSERT_EQ(rk4.curves[1].series->Count(), 11u);
    // RK4's error at x = 4 is far below Euler's, which is of the order of ten.
    const double rk4Error = rk4.curves[1].series->YValue(10);
    const double eulerError = view.shownChart().Series(1).YValue(10);
    EXPECT_LT(std::abs(rk4Error), 0.2);
    EXPECT_GT(std::abs(eulerError), 5.0);
    const QImage image = Render(view);
    EXPECT_GT(Count(image, Inside(), kTeal), 20);
    EXPECT_GT(Count(image, Inside(), kBlack), 20);
    const std::string csv = Csv();
    EXPECT_EQ(Occurrences(csv, "(RK4, n = 10)\","), 22u);

    // Off, the error view of the run alone.
    view.setCompareMethods(false);
    EXPECT_EQ(view.chartLayout().options.compared, nullptr);
    EXPECT_TRUE(view.chartLayout().keptRows.empty());
}

TEST_F(ComparedRuns, AMethodWhoseRunFaultsIsLeftOutAndNamedInTheDescription) {
    // One step from -1 to 1: Midpoint and RK4 take the derivatives at x + h / 2 = 0, where f1
    // divides e^x * y1 = 0 by x * y2 = 0; Heun takes them at -1 and 1 only, as the run shown does.
    Run({"-1", "1", "2", "1"});
    ASSERT_EQ(chart.Series(0).Count(), 2u);
    view.setCompareMethods(true);
    QApplication::processEvents();
    const chart::TComparedRuns& runs = view.comparedRuns();
    ASSERT_EQ(runs.runs.size(), 1u);
    EXPECT_EQ(runs.runs[0].name, "Heun");
    EXPECT_EQ(runs.runs[0].run.curves[0].series->Count(), 2u);
    ASSERT_EQ(runs.leftOut.size(), 2u);
    EXPECT_EQ(runs.leftOut[0].name, "Midpoint");
    EXPECT_EQ(runs.leftOut[1].name, "RK4");
    EXPECT_EQ(runs.leftOut[0].why, "Invalid floating point operation");
    EXPECT_EQ(runs.leftOut[1].why, runs.leftOut[0].why);
    EXPECT_EQ(view.chartLayout().keptRows.size(), 1u);
    const QString description = view.accessibleDescription();
    EXPECT_TRUE(description.contains(QStringLiteral("Methods compared: Heun, n = 1")));
    EXPECT_TRUE(description.contains(
        QStringLiteral("RK4 left out of the comparison: Invalid floating point operation")))
        << description.toStdString();
    EXPECT_EQ(Count(view.picture(), Inside(), kTeal), 0);
    EXPECT_EQ(Count(view.picture(), Inside(), kBlack), 0);
    // No error box: the faults stay in the comparison.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(MethodComparison, TheMenuHasTheEntryLastAndOnlyWithAComparer) {
    for (const bool can : {false, true}) {
        for (const bool on : {false, true}) {
            chart::TMenuState state;
            state.ownerEntries = {QStringLiteral("Owner")};
            state.canCompareMethods = can;
            state.compareMethods = on;
            QMenu menu;
            chart::BuildChartMenu(menu, state);
            const QAction* last = menu.actions().back();
            ASSERT_NE(last, nullptr);
            if (!can) {
                EXPECT_EQ(last->data().toInt(), chart::OwnerEntry);
                continue;
            }
            EXPECT_EQ(last->data().toInt(), chart::CompareMethods);
            EXPECT_EQ(last->text(), QStringLiteral("Compare &methods"));
            EXPECT_TRUE(last->isCheckable());
            EXPECT_EQ(last->isChecked(), on);
        }
    }
}

TEST(MethodComparison, TextsThatAClickRefusesGiveNoRuns) {
    for (const std::array<std::string, 4>& texts :
         {std::array<std::string, 4>{"x", "4", "2", "10"},
          std::array<std::string, 4>{"1", "4", "21", "10"}}) {
        EXPECT_FALSE(core::RunTextsAccepted(texts, U'.'));
        chart::TComparedRuns into;
        core::CompareMethods(
            texts, U'.', [](methods::TMethod m) { return methods::MethodName(m); }, into);
        EXPECT_TRUE(into.Empty());
    }
    EXPECT_TRUE(core::RunTextsAccepted({"1", "4", "2", "10"}, U'.'));
}

} // namespace
