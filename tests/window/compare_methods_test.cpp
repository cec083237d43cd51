// SPDX-License-Identifier: MIT
// The chart's "Compare methods" in the main window: the other methods run from the texts of
// the run shown, not from texts typed since nor from a click that did not run, and a new run
// refreshes them; a faulting method leaves no error box.
#include "chart/widget/chart_view.h"
#include "test_support.h"
#include "view_test_support.h"
#include "window/form/unit1.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CompareMethodsTest : public ShownForm {
protected:
    void Click() {
        form->Button1->click();
        QApplication::processEvents();
    }
    std::vector<std::size_t> Steps() const {
        std::vector<std::size_t> steps;
        for (const chart::TComparedRun& run : form->Chart1->comparedRuns().runs) {
            steps.push_back(run.run.steps);
        }
        return steps;
    }
};

TEST_F(CompareMethodsTest, TheMethodsRunFromTheTextsOfTheRunShown) {
    chart::TChartView* chart = form->Chart1;
    EXPECT_FALSE(chart->compareMethods());
    // Before any run there is nothing to compare.
    chart->setCompareMethods(true);
    EXPECT_TRUE(chart->comparedRuns().Empty());
    chart->setCompareMethods(false);

    form->Edit4->setText("10");
    Click();
    ASSERT_EQ(form->Series1->Count(), 11u);
    // Texts typed since the run, and a click that stops at its texts, change nothing.
    form->Edit4->setText("40");
    chart->setCompareMethods(true);
    EXPECT_EQ(Steps(), (std::vector<std::size_t>{10, 10, 10}));
    form->Edit1->setText("one");
    chart->setCompareMethods(false);
    boxes.boxes.clear();
    Click();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    chart->setCompareMethods(true);
    EXPECT_EQ(Steps(), (std::vector<std::size_t>{10, 10, 10}));
    ASSERT_EQ(chart->comparedRuns().runs.size(), 3u);
    EXPECT_EQ(chart->comparedRuns().runs[2].name, "RK4");
    EXPECT_EQ(chart::RunRowText(chart->chartLayout().options, 2), QStringLiteral("RK4, n = 10"));

    // The next run that runs refreshes them.
    form->Edit1->setText("1");
    Click();
    EXPECT_EQ(Steps(), (std::vector<std::size_t>{40, 40, 40}));
    EXPECT_EQ(chart->comparedRuns().runs[0].run.curves[1].series->Count(), 41u);
}

TEST_F(CompareMethodsTest, AFaultingMethodIsLeftOutWithoutAnErrorBox) {
    form->Edit1->setText("-1");
    form->Edit2->setText("1");
    form->Edit4->setText("1");
    Click();
    ASSERT_EQ(form->Series1->Count(), 2u);
    boxes.boxes.clear();
    form->Chart1->setCompareMethods(true);
    QApplication::processEvents();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(form->Chart1->comparedRuns().runs.size(), 1u);
    EXPECT_EQ(form->Chart1->comparedRuns().leftOut.size(), 2u);
    EXPECT_TRUE(form->Chart1->accessibleDescription().contains(
        QStringLiteral("Midpoint left out of the comparison")));
}

} // namespace
