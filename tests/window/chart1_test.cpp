// SPDX-License-Identifier: MIT
// Chart1 in the main window: a run after a zoom shows the automatic axes, the readout compares
// the numerical solution with the exact one, and a file that cannot be written from the
// chart's menu gives the program's error box.
#include "chart/widget/chart_view.h"
#include "study_windows/node_table_model.h"
#include "study_windows/node_table_window.h"
#include "study_windows/study_window.h"
#include "test_support.h"
#include "view_test_support.h"
#include "window/form/unit1.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Chart1Test : public ShownForm {
protected:
    void SetUp() override {
        ShownForm::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        form->Button1->click();
        ASSERT_EQ(form->Series1->Count(), 501u);
    }

    void Wheel(QPoint at, int delta) {
        QWheelEvent wheel(QPointF(at), form->Chart1->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->Chart1, &wheel);
    }
};

TEST_F(Chart1Test, ARunAfterAZoomShowsTheAutomaticAxes) {
    chart::TChartView* chart = form->Chart1;
    const QRect plot = chart->chartLayout().plot;
    QTest::mousePress(chart, Qt::LeftButton, {}, plot.center() - QPoint(100, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(plot.center() + QPoint(100, 50)),
                     chart->mapToGlobal(QPointF(plot.center() + QPoint(100, 50))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, plot.center() + QPoint(100, 50));
    ASSERT_TRUE(chart->isZoomed());

    form->Edit1->setText("0.5");
    form->Edit2->setText("2");
    form->Button1->click();
    EXPECT_FALSE(chart->isZoomed());
    EXPECT_EQ(chart->chartLayout().x.Span().min, 0.5);
    EXPECT_NEAR(chart->chartLayout().x.Span().max, 4.0, 1e-12);

    // A text that is not a number ends the run before the chart: a zoom stays.
    Wheel(plot.center(), 120);
    ASSERT_TRUE(chart->isZoomed());
    form->Edit4->setText("x");
    form->Button1->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(chart->isZoomed());
}

TEST_F(Chart1Test, ReadoutGivesTheErrorsOfTheNumericalSolution) {
    chart::TChartView* chart = form->Chart1;
    const chart::TChartLayout layout = chart->chartLayout();
    const QPoint at(static_cast<int>(layout.x.Pixel(4.0)), layout.plot.center().y());
    QMouseEvent move(QEvent::MouseMove, QPointF(at), chart->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    const std::optional<chart::TReadout> r = chart->readout();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->deltas.size(), 2u);
    EXPECT_EQ(r->deltas[0].label, "y1 \u2212 2x");
    EXPECT_EQ(r->deltas[1].label, "y2 \u2212 e^x");
    const std::size_t last = form->Series1->Count() - 1;
    EXPECT_EQ(r->node, form->Series1->XValue(last));
    EXPECT_EQ(r->deltas[0].value, form->Series1->YValue(last) - form->Series3->YValue(last));
    EXPECT_EQ(r->deltas[1].value, form->Series2->YValue(last) - form->Series4->YValue(last));
}

TEST_F(Chart1Test, AFileThatCannotBeWrittenGivesTheErrorBoxAndNothingElseChanges) {
    chart::TChartView* chart = form->Chart1;
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/chart.csv");
    chart->setPathChooser([&](const QString&, const QString&, const QString&) { return path; });
    Wheel(chart->chartLayout().plot.center(), 120);
    const chart::TAxisSpan zoomed = chart->chartLayout().x.Span();

    for (const int entry :
         {chart::TMenuEntry::SaveData, chart::TMenuEntry::SavePng, chart::TMenuEntry::SaveSvg}) {
        MenuAnswer pick(entry);
        // A right click without a drag opens the menu.
        QTest::mouseClick(chart, Qt::RightButton, {}, chart->chartLayout().plot.center());
        EXPECT_TRUE(pick.seen);
    }
    ASSERT_EQ(boxes.boxes.size(), 3u);
    for (const RecordedBox& box : boxes.boxes) {
        EXPECT_EQ(box.title, QCoreApplication::applicationName());
        EXPECT_TRUE(
            box.text.startsWith("Cannot write the file \"" + dir.filePath("missing/chart.")))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(".")) << box.text.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    EXPECT_TRUE(chart->isZoomed());
    EXPECT_EQ(chart->chartLayout().x.Span().min, zoomed.min);
    EXPECT_EQ(form->Series1->Count(), 501u);
    EXPECT_FALSE(!form->isVisible());
}

// The two entries of the window's at the end of the chart's menu open the study of Edit1 to
// Edit3 and the table of the run shown, which follows the next run.
TEST_F(Chart1Test, TheMenuOpensTheStudyAndTheTableOfNodes) {
    chart::TChartView* chart = form->Chart1;
    const QPoint at = chart->chartLayout().plot.center();
    form->Edit2->setText("2");
    {
        MenuAnswer pick(chart::OwnerEntry);
        chart->openContextMenu(at);
    }
    study_windows::TStudyWindow* study = form->studyWindow();
    ASSERT_NE(study, nullptr);
    EXPECT_TRUE(study->isVisible());
    EXPECT_TRUE(study->isWindow());
    EXPECT_FALSE(study->isModal());
    ASSERT_EQ(study->table()->rowCount(), 14);
    EXPECT_EQ(study->table()->item(0, 1)->text(), "0.125"); // h = (2 - 1) / 8
    EXPECT_EQ(study->windowTitle(), "Convergence study");

    {
        MenuAnswer pick(chart::OwnerEntry + 1);
        chart->openContextMenu(at);
    }
    study_windows::TNodeTableWindow* nodes = form->nodeTableWindow();
    ASSERT_NE(nodes, nullptr);
    EXPECT_TRUE(nodes->isVisible());
    EXPECT_EQ(nodes->windowTitle(), "Table of nodes");
    EXPECT_EQ(nodes->model()->rowCount(), 501);
    form->Edit4->setText("20");
    form->Button1->click();
    EXPECT_EQ(nodes->model()->rowCount(), 21);
    // A run that fails still shows what the chart holds: the node at 0, then 0/0.
    form->Edit1->setText("0");
    form->Button1->click();
    EXPECT_EQ(nodes->model()->rowCount(), 1);

    // Opened again: the same windows, the study run anew with the texts of now.
    form->Edit1->setText("1");
    form->Edit2->setText("4");
    {
        MenuAnswer pick(chart::OwnerEntry);
        chart->openContextMenu(at);
    }
    EXPECT_EQ(form->studyWindow(), study);
    EXPECT_EQ(study->table()->item(0, 1)->text(), "0.375");
}

} // namespace
