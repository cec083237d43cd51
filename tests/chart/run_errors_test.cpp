// SPDX-License-Identifier: MIT
// The step h and the largest errors of the run shown, in the error view's title and in the
// chart's accessible description, against a computation of their own.
#include "chart/render/chart_layout.h"
#include "chart/render/locale_number.h"
#include "chart/widget/chart_view.h"
#include "view_test_support.h"

#include <QLocale>
#include <QTest>
#include <cmath>
#include <exception>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using chart::TLineSeries;

const QString kError1 = QStringLiteral("y1 \u2212 2x");
const QString kError2 = QStringLiteral("y2 \u2212 e^x");

// The largest |minuend − newest subtrahend at the same X| over the minuend's points, by a walk
// over every point of both.
std::optional<double> Largest(const TLineSeries& minuend, const TLineSeries& subtrahend) {
    std::optional<double> largest;
    for (std::size_t i = 0; i < minuend.Count(); ++i) {
        std::optional<double> exact;
        for (std::size_t j = 0; j < subtrahend.Count(); ++j) {
            if (subtrahend.XValue(j) == minuend.XValue(i)) {
                exact = subtrahend.YValue(j);
            }
        }
        if (exact) {
            const double e = std::fabs(minuend.YValue(i) - *exact);
            if (!largest || e > *largest) {
                largest = e;
            }
        }
    }
    return largest;
}

class RunErrors : public Chart1Model {
protected:
    void SetUp() override {
        Chart1Model::SetUp();
        view.setReadoutDifferences({{kError1.toStdString(), 0, 2}, {kError2.toStdString(), 1, 3}});
        view.setReadoutNodeSeries({0, 1});
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void Run(long double a, long double b, std::uint16_t n) {
        try {
            Solve(chart, a, b, 2, n);
        } catch (const std::exception&) {
        }
        QApplication::processEvents();
    }

    // What the text should say of the run now in the chart.
    QString Expected(const QString& step) const {
        QString text = QStringLiteral("h = ") + step;
        const std::optional<double> e1 = Largest(chart.Series(0), chart.Series(2));
        const std::optional<double> e2 = Largest(chart.Series(1), chart.Series(3));
        if (e1) {
            text += QStringLiteral("; max |%1| = %2").arg(kError1, chart::SevenDigits(*e1));
        }
        if (e2) {
            text += QStringLiteral("; max |%1| = %2").arg(kError2, chart::SevenDigits(*e2));
        }
        return text;
    }
};

TEST_F(RunErrors, TheStepAndTheLargestErrorsOfEachKindOfRun) {
    struct TCase {
        const char* what;
        long double a, b;
        std::uint16_t n;
        const char* step;
    };
    const TCase cases[] = {
        {"the defaults", 1, 4, 500, "0.006"},
        {"few nodes", 1, 4, 8, "0.375"},
        {"b < a: the distance of the nodes", 4, 1, 500, "0.006"},
        {"a = b", 1, 1, 500, "0"},
        {"a run that e^x ends at its 246th node", 700, 720, 500, "0.04"},
    };
    for (const TCase& c : cases) {
        Run(c.a, c.b, c.n);
        EXPECT_EQ(view.runErrorsText(), Expected(QString::fromLatin1(c.step))) << c.what;
    }
}

TEST_F(RunErrors, TheDefaultRunInTheErrorViewsTitleAndTheDescription) {
    EXPECT_TRUE(view.runErrorsText().isEmpty());
    EXPECT_FALSE(view.accessibleDescription().contains(QStringLiteral("h = ")));

    Run(1, 4, 500);
    const QString text = view.runErrorsText();
    // y1 ends at about 8.030 against 8, y2 at about 54.265 against 54.598.
    EXPECT_TRUE(text.startsWith(QStringLiteral("h = 0.006; max |y1 \u2212 2x| = 0.030")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("; max |y2 \u2212 e^x| = 0.33")))
        << text.toStdString();
    EXPECT_TRUE(view.accessibleDescription().contains(QStringLiteral("Run shown: ") + text))
        << view.accessibleDescription().toStdString();

    view.setErrorView(true);
    QApplication::processEvents();
    ASSERT_EQ(view.shownChart().Title.Text.size(), 2u);
    EXPECT_EQ(QString::fromStdString(view.shownChart().Title.Text[1]), text);
    // Said once, as the title's second line.
    const QString description = view.accessibleDescription();
    EXPECT_EQ(description.count(text), 1) << description.toStdString();
    // The second line of the title is drawn.
    const chart::TChartLayout layout = view.chartLayout();
    const int line = view.fontMetrics().height();
    EXPECT_EQ(layout.title.height(), 2 * line);
    const QImage image = Render(view);
    EXPECT_GT(CountWhere(image, layout.title.adjusted(0, line, 0, 0), Dark), 40);

    // A new run while the view is on: its own numbers.
    Run(1, 4, 8);
    EXPECT_EQ(QString::fromStdString(view.shownChart().Title.Text.at(1)), Expected("0.375"));
    // The logarithmic axis shows magnitudes; the largest are the same.
    view.setLogarithmicY(true);
    EXPECT_EQ(QString::fromStdString(view.shownChart().Title.Text.at(1)), Expected("0.375"));
}

TEST_F(RunErrors, NumbersAsTheLocaleWritesThem) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Run(1, 4, 500);
    EXPECT_TRUE(
        view.runErrorsText().startsWith(QStringLiteral("h = 0,006; max |y1 \u2212 2x| = 0,030")))
        << view.runErrorsText().toStdString();
}

} // namespace
