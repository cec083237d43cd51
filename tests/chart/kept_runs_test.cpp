// SPDX-License-Identifier: MIT
// The earlier runs that the chart widget keeps beside the run shown: pale curves, their legend
// rows, the limit of eight, the menu entry that turns them on and off, and the exports.
#include "chart/io/chart_export.h"
#include "chart/model/kept_runs.h"
#include "chart/render/chart_layout.h"
#include "chart/widget/chart_view.h"
#include "view_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <exception>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using chart::TKeptRuns;

const QRgb kBlue = qRgb(0, 0, 255);

QRgb Pale(chart::TColor line, std::size_t i, std::size_t count) {
    const chart::TColor c = TKeptRuns::Shade(line, i, count);
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// Chart1's model in a shown view set up as the main window sets it up.
class KeptRuns : public Chart1Model {
protected:
    void SetUp() override {
        Chart1Model::SetUp();
        view.setReadoutDifferences({{"y1 \u2212 2x", 0, 2}, {"y2 \u2212 e^x", 1, 3}});
        view.setReadoutNodeSeries({0, 1});
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // A run and the events that follow it, as after a click in the window, whatever error
    // ends it.
    void Run(std::uint16_t n, long double a = 1, long double b = 4) {
        try {
            Solve(chart, a, b, 2, n);
        } catch (const std::exception&) {
        }
        QApplication::processEvents();
    }

    void Choose(chart::TMenuEntry entry) {
        MenuAnswer menu(entry);
        view.openContextMenu(view.chartLayout().plot.center());
        QApplication::processEvents();
    }

    // The legend text of the kept runs, oldest first.
    std::vector<std::size_t> KeptSteps() const {
        std::vector<std::size_t> steps;
        for (std::size_t i = 0; i < view.keptRuns().Count(); ++i) {
            steps.push_back(view.keptRuns().Run(i).steps);
        }
        return steps;
    }
};

TEST_F(KeptRuns, OffByDefaultThePictureIsThatOfTheRunsAlone) {
    EXPECT_FALSE(view.keepRuns());
    Run(8);
    const QImage first = Render(view);
    Run(8);
    EXPECT_EQ(view.keptRuns().Count(), 0u);
    EXPECT_TRUE(view.chartLayout().keptRows.empty());
    EXPECT_EQ(Render(view), first);
    Run(500);
    const QImage image = Render(view);
    EXPECT_EQ(Count(image, view.chartLayout().plot, Pale(chart::clRed, 0, 1)), 0);
    EXPECT_EQ(Count(image, view.chartLayout().plot, Pale(chart::clBlue, 0, 1)), 0);
}

TEST_F(KeptRuns, AnEarlierRunStaysPaleWithItsLegendRowUntilTheEntryIsTurnedOff) {
    Choose(chart::KeepRuns);
    ASSERT_TRUE(view.keepRuns());
    Run(8);
    EXPECT_EQ(view.keptRuns().Count(), 0u) << "the run shown is not kept beside itself";
    Run(500);
    ASSERT_EQ(KeptSteps(), std::vector<std::size_t>{8});

    const QImage image = Render(view);
    const chart::TChartLayout layout = view.chartLayout();
    // The run of 8 steps stands apart from the exact curves: its pale y1 and y2 show.
    const QRgb paleRed = Pale(chart::clRed, 0, 1);
    const QRgb paleBlue = Pale(chart::clBlue, 0, 1);
    EXPECT_GT(Count(image, layout.plot, paleRed), 30);
    EXPECT_GT(Count(image, layout.plot, paleBlue), 30);
    // The run shown keeps its full colours over them.
    EXPECT_GT(Count(image, layout.plot, kBlue), 20);

    // A fifth legend row below the four: the two shades side by side, and "n = 8" beside.
    ASSERT_EQ(layout.legendRows.size(), 4u);
    ASSERT_EQ(layout.keptRows.size(), 1u);
    const QRect row = layout.keptRows[0];
    EXPECT_GT(row.top(), layout.legendRows[3].box.bottom());
    EXPECT_GT(Count(image, QRect(row.left(), row.top(), 14, row.height()), paleRed), 4);
    EXPECT_GT(Count(image, QRect(row.left() + 14, row.top(), 12, row.height()), paleBlue), 4);
    EXPECT_GT(CountWhere(image, row.adjusted(28, 0, 0, 0), Dark), 10);
    EXPECT_EQ(chart::KeptRunText(view.keptRuns().Run(0)), QStringLiteral("n = 8"));
    EXPECT_TRUE(layout.legend.contains(row));
    // The chart's list is still the four series.
    EXPECT_EQ(chart.SeriesCount(), 4u);

    Choose(chart::KeepRuns);
    EXPECT_FALSE(view.keepRuns());
    EXPECT_EQ(view.keptRuns().Count(), 0u);
    const QImage off = Render(view);
    EXPECT_TRUE(view.chartLayout().keptRows.empty());
    EXPECT_EQ(Count(off, view.chartLayout().plot, paleRed), 0);
    EXPECT_EQ(Count(off, view.chartLayout().plot, paleBlue), 0);
    EXPECT_EQ(view.chartLayout().legend.height(), layout.legend.height() - row.height());
    // Turned on again, it starts from the run shown: nothing of before comes back.
    Choose(chart::KeepRuns);
    Run(40);
    EXPECT_EQ(KeptSteps(), std::vector<std::size_t>{500});
}

TEST_F(KeptRuns, AtMostEightTheOldestGoingFirstEachPalerTheOlder) {
    view.setKeepRuns(true);
    for (std::uint16_t n = 10; n <= 20; ++n) {
        Run(n);
    }
    EXPECT_EQ(KeptSteps(), (std::vector<std::size_t>{12, 13, 14, 15, 16, 17, 18, 19}));
    QApplication::processEvents();
    EXPECT_TRUE(view.accessibleDescription().contains(
        QStringLiteral("Earlier runs kept: n = 12, n = 13, n = 14, n = 15, n = 16, n = 17, n = 18, "
                       "n = 19.")))
        << view.accessibleDescription().toStdString();
    const chart::TChartLayout& layout = view.chartLayout();
    ASSERT_EQ(layout.keptRows.size(), TKeptRuns::kMost);
    const QImage image = Render(view);
    for (std::size_t i = 0; i < TKeptRuns::kMost; ++i) {
        const QRect row = layout.keptRows[i];
        EXPECT_EQ(image.pixel(row.left() + 6, row.center().y()) & 0xFFFFFF,
                  Pale(chart::clRed, i, TKeptRuns::kMost) & 0xFFFFFF)
            << "row " << i;
    }
    // The oldest is the palest, the newest the least pale.
    EXPECT_GT(qGreen(Pale(chart::clRed, 0, 8)), qGreen(Pale(chart::clRed, 7, 8)));
    // The legend holds every row.
    EXPECT_LE(layout.keptRows.back().bottom(), layout.legend.bottom());
}

TEST_F(KeptRuns, AFailedRunIsKeptWithTheStepsItMadeAndAnEmptyOneNot) {
    view.setKeepRuns(true);
    Run(500, 700, 720); // e^x leaves the double range at the 246th node
    ASSERT_EQ(chart.Series(0).Count(), 246u);
    Run(0); // no node at all
    ASSERT_EQ(chart.Series(0).Count(), 0u);
    Run(20);
    EXPECT_EQ(KeptSteps(), std::vector<std::size_t>{245});
}

TEST_F(KeptRuns, ExportsDrawAndListTheKeptRuns) {
    view.setKeepRuns(true);
    Run(8);
    Run(500);
    const QRgb paleRed = Pale(chart::clRed, 0, 1);

    // The picture of copy and PNG.
    const QImage picture = view.picture();
    EXPECT_GT(Count(picture, view.chartLayout().plot, paleRed), 30);
    const QImage picture2 = view.picture(2);
    EXPECT_GT(Count(picture2, picture2.rect(), paleRed), 60);

    QTemporaryDir dir;
    const auto read = [&](const QString& name) {
        const QString path = dir.filePath(name);
        if (name.endsWith(QStringLiteral(".csv"))) {
            view.saveData(path);
        } else {
            view.savePicture(path);
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    // The SVG drawing strokes the pale shade.
    const QString svg = QString::fromUtf8(read(QStringLiteral("chart.svg")));
    EXPECT_TRUE(svg.contains(QColor(paleRed).name(), Qt::CaseInsensitive));
    // The PDF has the pale lines too: it is larger than the one without them.
    const qsizetype withKept = read(QStringLiteral("with.pdf")).size();

    // The CSV: the chart's series, then each kept curve under its series' name and its n.
    const std::string csv = read(QStringLiteral("chart.csv")).toStdString();
    std::istringstream lines(csv);
    std::string line;
    std::size_t series1Kept = 0, series2Kept = 0;
    while (std::getline(lines, line)) {
        series1Kept += line.rfind("Series1 (n = 8),", 0) == 0;
        series2Kept += line.rfind("Series2 (n = 8),", 0) == 0;
    }
    EXPECT_EQ(series1Kept, 9u);
    EXPECT_EQ(series2Kept, 9u);
    EXPECT_NE(csv.find("Series1 (n = 8),1,2\n"), std::string::npos);
    EXPECT_LT(csv.find("Series4,"), csv.find("Series1 (n = 8),"));

    view.setKeepRuns(false);
    const std::string plain = read(QStringLiteral("plain.csv")).toStdString();
    EXPECT_EQ(plain.find(" (n = "), std::string::npos);
    EXPECT_EQ(plain, chart::CsvText(chart));
    EXPECT_FALSE(QString::fromUtf8(read(QStringLiteral("plain.svg")))
                     .contains(QColor(paleRed).name(), Qt::CaseInsensitive));
    EXPECT_LT(read(QStringLiteral("without.pdf")).size(), withKept);
}

TEST_F(KeptRuns, HidingASeriesHidesItsKeptCurvesAndTheErrorViewShowsNone) {
    view.setKeepRuns(true);
    Run(8);
    Run(500);
    const QRgb paleRed = Pale(chart::clRed, 0, 1);
    const QRgb paleBlue = Pale(chart::clBlue, 0, 1);
    view.setSeriesHidden(0, true);
    QImage image = Render(view);
    EXPECT_EQ(Count(image, view.chartLayout().plot, paleRed), 0);
    EXPECT_GT(Count(image, view.chartLayout().plot, paleBlue), 30);
    view.setSeriesHidden(0, false);
    view.setErrorView(true);
    image = Render(view);
    EXPECT_TRUE(view.chartLayout().keptRows.empty());
    EXPECT_EQ(Count(image, view.chartLayout().plot, paleBlue), 0);
    view.setErrorView(false);
    EXPECT_EQ(view.chartLayout().keptRows.size(), 1u);
}

TEST_F(KeptRuns, AKeptRunLeftOutOfALogarithmicAxisGetsTheNote) {
    Choose(chart::KeepRuns);
    view.setLogarithmicY(true);
    // y1 = 2x is below zero on [-2, -1]: that run's y1 is left out once it is kept.
    Run(8, -2, -1);
    EXPECT_TRUE(view.chartLayout().leftOut);
    for (std::size_t k = 0; k < 4; ++k) {
        chart.Series(k).Clear();
    }
    Run(8, 1, 4);
    ASSERT_EQ(view.keptRuns().Count(), 1u);
    EXPECT_TRUE(view.chartLayout().leftOut) << "the kept run's y1 is still left out";
    Choose(chart::KeepRuns);
    EXPECT_FALSE(view.chartLayout().leftOut);
}

} // namespace

namespace {

// Two kept runs of the same n have legend rows of their own, in the picture, the description
// and the CSV.
TEST(KeptRunNames, RunsOfTheSameNAreToldApart) {
    rt::fpu::Initialise();
    chart::TChart chart;
    core::CreateChart1(chart);
    TKeptRuns kept;
    for (const std::uint16_t n : {500, 10, 500, 500}) {
        Solve(chart, 1, 4, 2, n);
        kept.Hold(chart, {0, 1});
        kept.Keep();
    }
    ASSERT_EQ(kept.Count(), 4u);
    EXPECT_EQ(kept.Label(0), "n = 500");
    EXPECT_EQ(kept.Label(1), "n = 10");
    EXPECT_EQ(kept.Label(2), "n = 500 (2)");
    EXPECT_EQ(kept.Label(3), "n = 500 (3)");
    EXPECT_EQ(chart::KeptRunText(kept, 2), "n = 500 (2)");
    const std::string csv = chart::CsvText(chart, &kept);
    EXPECT_NE(csv.find("Series1 (n = 500 (2)),"), std::string::npos);
}

} // namespace
