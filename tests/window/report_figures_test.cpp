// SPDX-License-Identifier: MIT
// What the window gives a report: the count run and the note on an interval that holds x = 0.
#include "chart/widget/chart_view.h"
#include "study_windows/study_table.h"
#include "study_windows/study_window.h"
#include "test_support.h"
#include "window/form/descriptive_names.h"
#include "window/form/unit1.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ReportFiguresTest : public ShownForm {
protected:
    void Run(const char* a, const char* b, const char* n = "500") {
        form->Edit1->setText(a);
        form->Edit2->setText(b);
        form->Edit4->setText(n);
        form->Button1->click();
    }
};

// The note goes with every interval that holds x = 0 or ends at it, whatever the run gave, and
// with no other; the error view's title names the count run.
TEST_F(ReportFiguresTest, TheNoteOnAnIntervalThatHoldsZero) {
    const QString note = study_windows::ZeroNote();
    struct TCase {
        const char* a;
        const char* b;
        bool noted;
    };
    const TCase cases[] = {
        {"-1", "1", true}, {"0", "1", true},    {"1", "0", true},
        {"1", "4", false}, {"-4", "-1", false},
    };
    chart::TChartView& view = *form->Chart1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        Run(c.a, c.b);
        EXPECT_EQ(view.runShown().note.isEmpty(), !c.noted);
        QApplication::processEvents();
        EXPECT_EQ(view.accessibleDescription().contains(note), c.noted);
        view.setErrorView(true);
        const std::vector<std::string>& title = view.shownChart().Title.Text;
        ASSERT_FALSE(title.empty());
        EXPECT_EQ(title[0], "Error of the run shown, n = 500");
        EXPECT_EQ(title.back() == note.toStdString(), c.noted);
        view.setErrorView(false);

        form->openStudyWindow();
        EXPECT_EQ(form->studyWindow()->noteText().contains(note), c.noted);
        form->studyWindow()->close();
    }
    // A wrapped count: the title names the count run.
    Run("1", "4", "100000");
    form->Chart1->setErrorView(true);
    EXPECT_EQ(form->Chart1->shownChart().Title.Text.at(0), "Error of the run shown, n = 34464");
    // A text that is not a number leaves the run shown as it was.
    form->Edit1->setText("x");
    form->Button1->click();
    EXPECT_EQ(form->Chart1->runShown().n, 34464u);
}

// After a run on a wide interval, the default run is drawn on its axes until the earlier points
// are cleared; then the axes are those of the default run alone, and the kept runs are gone.
TEST_F(ReportFiguresTest, ClearEarlierPointsGivesTheDefaultAxes) {
    chart::TChartView& view = *form->Chart1;
    Run("1", "4");
    QApplication::processEvents();
    const chart::TAxisSpan alone = view.chartLayout().y.Span();
    const std::size_t points = form->Series3->Count();
    view.setKeepRuns(true);
    Run("1", "700");
    Run("1", "4");
    QApplication::processEvents();
    EXPECT_GT(view.chartLayout().y.Span().max, 1e300);
    EXPECT_EQ(view.keptRuns().Count(), 1u);
    form->clearEarlierPoints();
    QApplication::processEvents();
    EXPECT_EQ(view.chartLayout().y.Span().min, alone.min);
    EXPECT_EQ(view.chartLayout().y.Span().max, alone.max);
    EXPECT_EQ(view.keptRuns().Count(), 0u);
    EXPECT_EQ(form->Series3->Count(), points);
    EXPECT_EQ(form->Series4->Count(), points);
    EXPECT_EQ(form->Series1->Count(), points);
    // A run never clears by itself.
    Run("1", "4");
    EXPECT_EQ(form->Series3->Count(), 2 * points);
    EXPECT_TRUE(view.keepRuns());
}

int Dark(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 100) {
                ++n;
            }
        }
    }
    return n;
}

// Descriptive names: in the legend, the axes' titles, the title and the CSV; off again, the
// stored picture to the pixel; the choice kept in the settings for the next window.
TEST_F(ReportFiguresTest, DescriptiveNamesAndTheStoredPictureWhenOff) {
    chart::TChartView& view = *form->Chart1;
    EXPECT_FALSE(form->descriptiveNames());
    Run("1", "4");
    const QImage stored = view.picture();
    form->setDescriptiveNames(true);
    const QImage named = view.picture();
    EXPECT_NE(named, stored);
    const chart::TChart& chart = *view.chart();
    EXPECT_EQ(chart.Title.Text, std::vector<std::string>{"Euler, n = 500, h = 0.006"});
    EXPECT_EQ(chart.Series(0).DisplayName(), "y1 (Euler)");
    EXPECT_EQ(chart.Series(3).DisplayName(), "e^x (exact)");
    const chart::TChartLayout& layout = view.chartLayout();
    EXPECT_GT(Dark(named, layout.xTitle), 5);
    EXPECT_GT(Dark(named, layout.yTitle), 5);
    EXPECT_TRUE(layout.plot.left() > 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    view.saveData(dir.filePath("run.csv"));
    QFile csv(dir.filePath("run.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    EXPECT_EQ(lines.at(0), "series,x,y");
    EXPECT_TRUE(lines.at(1).startsWith("y1 (Euler),1,2")) << lines.at(1).toStdString();

    // The error view: its axes x and error.
    view.setErrorView(true);
    EXPECT_EQ(view.shownChart().BottomAxisTitle.Caption, "x");
    EXPECT_EQ(view.shownChart().LeftAxisTitle.Caption, "error");
    view.setErrorView(false);

    // The study chart's axes.
    form->openStudyWindow();
    EXPECT_EQ(form->studyWindow()->chartView()->chart()->BottomAxisTitle.Caption, "|h|");
    form->studyWindow()->close();

    // Kept for the next window; off, the stored picture again.
    EXPECT_TRUE(window::StoredDescriptiveNames());
    form->setDescriptiveNames(false);
    EXPECT_EQ(view.picture(), stored);
    EXPECT_TRUE(view.chartLayout().xTitle.isEmpty());
    EXPECT_EQ(chart.Series(0).DisplayName(), "Series1");
    EXPECT_FALSE(window::StoredDescriptiveNames());
}

} // namespace
