// SPDX-License-Identifier: MIT
// The window "Explore n…": its runs against the trace tool bit for bit, the slider's stops, a
// fast drag, the steps with their panel and tangents.
#include "chart/widget/chart_view.h"
#include "runtime/fpu.h"
#include "solver/model.h"
#include "study/explore.h"
#include "study_windows/explore_window.h"
#include "window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The lines that the trace tool prints for one run of the texts.
std::vector<std::string> Trace(const std::string& arguments) {
    std::vector<std::string> lines;
    const std::string command = std::string(EULER_TRACE) + " --sep . " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return lines;
    }
    std::string line;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    pclose(pipe);
    return lines;
}

std::string Hex(long double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%La", v);
    return buffer;
}

std::string Hex(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", v);
    return buffer;
}

// The series of a chart as the trace prints them: "SeriesK COUNT", then "X Y COLOUR".
std::vector<std::string> SeriesLines(const chart::TChart& chart) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < 4; ++i) {
        const chart::TLineSeries& s = chart.Series(i);
        lines.push_back("Series" + std::to_string(i + 1) + " " + std::to_string(s.Count()));
        s.ForEach([&](double x, double y, chart::TColor colour) {
            char c[16];
            std::snprintf(c, sizeof c, "%06X", colour);
            lines.push_back(Hex(x) + " " + Hex(y) + " " + c);
        });
    }
    return lines;
}

class ExploreWindowTest : public TWindowFixture<study_windows::TExploreWindow> {};

// The window's run of n is the click's run of the same texts: the trace's node lines in
// extended precision, and the four series' points as doubles with their colours, bit for bit.
TEST_F(ExploreWindowTest, RunsAreTheTracesBitForBit) {
    for (const auto& [a, b, m, n] : {std::array<std::string, 4>{"1", "4", "2", "1"},
                                     {"1", "4", "2", "5"},
                                     {"1", "4", "2", "200"},
                                     {"4", "1", "2", "777"},
                                     {"1", "4", "1", "65535"},
                                     {"-1", "2", "2", "3"}}) {
        SCOPED_TRACE(a + " " + b + " " + m + " " + n);
        texts = {a, b, m};
        window.setNodeCount(static_cast<std::uint16_t>(std::stoi(n)));
        const std::vector<std::string> trace = Trace(a + " " + b + " " + m + " " + n);
        std::vector<std::string> nodes, series;
        bool inSeries = false;
        for (const std::string& line : trace) {
            inSeries = inSeries || line.rfind("Series", 0) == 0;
            if (inSeries) {
                series.push_back(line);
            } else if (line.rfind("node ", 0) == 0) {
                nodes.push_back(line);
            }
        }
        const study::TExploreRun& run = window.run();
        std::vector<std::string> ours;
        for (std::size_t k = 0; k < run.nodes.size(); ++k) {
            ours.push_back("node 1 " + std::to_string(k) + " " + Hex(run.nodes[k].x) + " " +
                           Hex(run.nodes[k].y1) + " " + Hex(run.nodes[k].y2));
        }
        EXPECT_EQ(ours, nodes);
        EXPECT_EQ(SeriesLines(window.chart()), series);
        const bool ok = std::find(trace.begin(), trace.end(), "run 1 ok") != trace.end();
        EXPECT_EQ(run.ok, ok);
    }
}

// A run that a fault ends (a node at x = 0) keeps the points made, says so in the window and
// shows no error box; the next n runs as if nothing had happened.
TEST_F(ExploreWindowTest, AFaultEndsTheRunInTheWindow) {
    texts = {"-1", "1", "2"};
    window.setNodeCount(2);
    EXPECT_FALSE(window.run().ok);
    EXPECT_EQ(window.run().errorClass, "EInvalidOp");
    EXPECT_EQ(window.run().nodes.size(), 2u);
    EXPECT_NE(window.problemText().indexOf(QStringLiteral("EInvalidOp")), -1);
    EXPECT_NE(window.problemText().indexOf(QStringLiteral("after 1 of 2 steps")), -1);
    window.setNodeCount(3);
    EXPECT_TRUE(window.run().ok);
    EXPECT_TRUE(window.problemText().isEmpty());
    texts = {"x", "1", "2"};
    window.setNodeCount(3);
    EXPECT_FALSE(window.run().converted);
    EXPECT_NE(window.problemText().indexOf(QStringLiteral("EConvertError")), -1);
}

TEST(ExploreSlider, StopsAtOneTwoThreeFiveInEachDecadeAndTheLargestCount) {
    const std::vector<std::uint16_t> expected{1,    2,    3,     5,     10,    20,    30,
                                              50,   100,  200,   300,   500,   1000,  2000,
                                              3000, 5000, 10000, 20000, 30000, 50000, 65535};
    EXPECT_EQ(study::SliderNodeCounts(), expected);
    for (const auto& [n, stop] : {std::pair<std::uint16_t, std::size_t>{1, 0},
                                  {2, 1},
                                  {4, 3},
                                  {7, 3},
                                  {8, 4},
                                  {65535, 20},
                                  {60000, 20},
                                  {40000, 19},
                                  {35000, 18}}) {
        EXPECT_EQ(study::NearestSliderStop(n), stop) << n;
    }
}

// The slider sets the spin box to its stop and runs that n; the spin box takes every n and
// moves the slider to the nearest stop.
TEST_F(ExploreWindowTest, SliderAndSpinBoxFollowEachOther) {
    QSlider& slider = *window.slider();
    QSpinBox& spin = *window.spinBox();
    EXPECT_EQ(spin.minimum(), 1);
    EXPECT_EQ(spin.maximum(), 65535);
    EXPECT_EQ(slider.maximum() + 1, static_cast<int>(study::SliderNodeCounts().size()));
    for (int position : {0, 3, 9, 20}) {
        slider.setValue(position);
        QApplication::processEvents();
        EXPECT_EQ(spin.value(), study::SliderNodeCounts()[static_cast<std::size_t>(position)]);
        EXPECT_EQ(window.run().n, spin.value());
        EXPECT_EQ(window.run().nodes.size(), static_cast<std::size_t>(spin.value()) + 1);
    }
    spin.setValue(7);
    QApplication::processEvents();
    EXPECT_EQ(slider.value(), 3);
    EXPECT_EQ(spin.value(), 7);
    EXPECT_EQ(window.run().n, 7);
}

// A drag of 50 values: whatever comes before the window's turn, one run waits at most, and it
// takes the newest value. Values that come all at once make one run; values that come at the
// pace of a fast drag (50 in a second) end with the run of the last one and nothing waiting.
TEST_F(ExploreWindowTest, AFastDragNeverQueuesRunsAndTheLastValueWins) {
    QSlider& slider = *window.slider();
    window.setNodeCount(1);
    int before = window.runCount();
    for (int i = 0; i < 50; ++i) {
        slider.setValue(1 + (i * 7) % 20);
        EXPECT_TRUE(window.runPending());
    }
    EXPECT_EQ(window.runCount(), before);
    QApplication::processEvents();
    EXPECT_EQ(window.runCount(), before + 1);
    EXPECT_FALSE(window.runPending());
    EXPECT_EQ(window.run().n, study::SliderNodeCounts()[1 + (49 * 7) % 20]);

    before = window.runCount();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 50; ++i) {
        slider.setValue(20 - (i % 21));
        QTest::qWait(20);
    }
    slider.setValue(19);
    QApplication::processEvents();
    EXPECT_FALSE(window.runPending());
    EXPECT_LE(window.runCount() - before, 51);
    EXPECT_EQ(window.run().n, 50000);
    EXPECT_EQ(window.spinBox()->value(), 50000);
    EXPECT_EQ(window.chart().Series(0).Count(), 50001u);
}

// The step panel's values at k = 0, 1 and n are the trace's nodes, with f at the node, h times
// it and the errors; the tangent ends at y_k + h·f, which is the trace's node k + 1.
TEST_F(ExploreWindowTest, StepsShowTheNodeTheSlopeAndTheTangent) {
    window.setNodeCount(5);
    const std::vector<std::string> trace = Trace("1 4 2 5");
    const auto traceNode = [&](std::size_t k) {
        for (const std::string& line : trace) {
            std::istringstream in(line);
            std::string word, r, kk, x, y1, y2;
            in >> word >> r >> kk >> x >> y1 >> y2;
            if (word == "node" && kk == std::to_string(k)) {
                return std::array<long double, 3>{std::strtold(x.c_str(), nullptr),
                                                  std::strtold(y1.c_str(), nullptr),
                                                  std::strtold(y2.c_str(), nullptr)};
            }
        }
        ADD_FAILURE() << "no node " << k;
        return std::array<long double, 3>{};
    };
    EXPECT_FALSE(window.step());
    EXPECT_FALSE(window.allButton()->isEnabled());
    window.firstStep();
    ASSERT_EQ(window.step(), 0u);
    EXPECT_TRUE(window.allButton()->isEnabled());
    const long double h = window.run().h;
    EXPECT_EQ(h, 0.6L);
    for (std::size_t k : {0u, 1u, 5u}) {
        SCOPED_TRACE(k);
        while (*window.step() < k) {
            window.nextStep();
        }
        ASSERT_EQ(window.step(), k);
        const std::array<long double, 3> node = traceNode(k);
        const study::TExploreStep s = study::ExploreStep(window.run(), k);
        EXPECT_EQ(Hex(s.x), Hex(node[0]));
        EXPECT_EQ(Hex(s.y1), Hex(node[1]));
        EXPECT_EQ(Hex(s.y2), Hex(node[2]));
        // f as the model defines it, in the checked arithmetic.
        solver::TVector y, f;
        y[1] = node[1];
        y[2] = node[2];
        solver::RightSide(y, f, 2, node[0]);
        ASSERT_TRUE(s.f1 && s.f2 && s.hf1 && s.hf2 && s.e1 && s.e2);
        EXPECT_EQ(Hex(*s.f1), Hex(f[1]));
        EXPECT_EQ(Hex(*s.f2), Hex(f[2]));
        EXPECT_EQ(Hex(*s.hf1), Hex(rt::fpu::Mul(h, f[1])));
        EXPECT_EQ(Hex(*s.hf2), Hex(rt::fpu::Mul(h, f[2])));
        EXPECT_EQ(Hex(*s.e1), Hex(rt::fpu::Sub(node[1], rt::fpu::Mul(2.0L, node[0]))));
        const QString panel = window.panelText();
        for (const QString& value :
             {study_windows::ExtendedNumber(s.x), study_windows::ExtendedNumber(s.y1),
              study_windows::ExtendedNumber(s.y2), study_windows::ExtendedNumber(s.f1),
              study_windows::ExtendedNumber(s.f2), study_windows::ExtendedNumber(s.hf1),
              study_windows::ExtendedNumber(s.hf2), study_windows::ExtendedNumber(s.e1),
              study_windows::ExtendedNumber(s.e2)}) {
            EXPECT_NE(panel.indexOf(value), -1) << value.toStdString() << "\n"
                                                << panel.toStdString();
        }
        EXPECT_NE(panel.indexOf(QStringLiteral("k = %1 of n = 5").arg(k)), -1);
        // The polygon up to node k; the tangents from node k over one h.
        EXPECT_EQ(window.chart().Series(0).Count(), k + 1);
        EXPECT_EQ(window.chart().Series(1).Count(), k + 1);
        EXPECT_EQ(window.chart().Series(2).Count(), 6u);
        const chart::TLineSeries& t1 = window.chart().Series(window.kTangent1);
        const chart::TLineSeries& t2 = window.chart().Series(window.kTangent2);
        if (k == 5) {
            EXPECT_FALSE(s.tangent);
            EXPECT_EQ(t1.Count(), 0u);
            continue;
        }
        ASSERT_TRUE(s.tangent);
        const std::array<long double, 3> following = traceNode(k + 1);
        EXPECT_EQ(Hex(s.tangentY1), Hex(rt::fpu::Add(*s.hf1, s.y1)));
        EXPECT_EQ(Hex(s.tangentY2), Hex(rt::fpu::Add(*s.hf2, s.y2)));
        EXPECT_EQ(Hex(s.tangentX), Hex(following[0]));
        EXPECT_EQ(Hex(s.tangentY1), Hex(following[1]));
        EXPECT_EQ(Hex(s.tangentY2), Hex(following[2]));
        ASSERT_EQ(t1.Count(), 2u);
        ASSERT_EQ(t2.Count(), 2u);
        EXPECT_EQ(t1.XValue(0), static_cast<double>(s.x));
        EXPECT_EQ(t1.YValue(0), static_cast<double>(s.y1));
        EXPECT_EQ(t1.XValue(1), static_cast<double>(s.tangentX));
        EXPECT_EQ(t1.YValue(1), static_cast<double>(s.tangentY1));
        EXPECT_EQ(t2.YValue(1), static_cast<double>(s.tangentY2));
    }
    // Next stops at n, Previous at 0.
    window.nextStep();
    EXPECT_EQ(window.step(), 5u);
    for (int i = 0; i < 7; ++i) {
        window.previousStep();
    }
    EXPECT_EQ(window.step(), 0u);
    // A new n keeps the step where it can; All steps shows the whole run again.
    window.nextStep();
    window.nextStep();
    window.nextStep();
    window.setNodeCount(2);
    EXPECT_EQ(window.step(), 2u);
    window.setNodeCount(500);
    EXPECT_EQ(window.step(), 2u);
    EXPECT_EQ(window.chart().Series(0).Count(), 3u);
    window.allSteps();
    EXPECT_FALSE(window.step());
    EXPECT_EQ(window.chart().Series(0).Count(), 501u);
    EXPECT_EQ(window.chart().Series(window.kTangent1).Count(), 0u);
}

// The buttons' keys, and what a screen reader hears: the panel's text as the focused control's
// description at each step.
TEST_F(ExploreWindowTest, KeysStepAndTheFocusedControlCarriesThePanel) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setNodeCount(5);
    window.nextButton()->setFocus();
    // A button's key clicks it a moment later, as a click looks.
    const auto key = [&](Qt::Key k, std::optional<std::size_t> expected) {
        QTest::keyClick(QApplication::focusWidget(), k, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.step() == expected; }, 5000))
            << "after Alt+" << QKeySequence(k).toString().toStdString();
    };
    key(Qt::Key_F, 0u);
    key(Qt::Key_N, 1u);
    key(Qt::Key_N, 2u);
    key(Qt::Key_P, 1u);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->accessibleDescription(), window.panelText());
    EXPECT_NE(window.panelText().indexOf(QStringLiteral("k = 1 of n = 5")), -1);
    key(Qt::Key_A, std::nullopt);
    // Every control has a name a screen reader gives.
    for (QWidget* w : std::initializer_list<QWidget*>{window.slider(), window.spinBox(),
                                                      window.panel(), window.chartView()}) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
}

// The nodes are marked up to 200 of them; the title gives the step and the largest errors.
TEST_F(ExploreWindowTest, NodesMarkedUpToTwoHundredAndErrorsInTheTitle) {
    window.setNodeCount(199);
    EXPECT_TRUE(window.chart().Series(0).Pointer.Visible);
    EXPECT_TRUE(window.chart().Series(1).Pointer.Visible);
    window.setNodeCount(200);
    EXPECT_FALSE(window.chart().Series(0).Pointer.Visible);
    window.setNodeCount(5);
    const std::vector<std::string>& title = window.chart().Title.Text;
    ASSERT_EQ(title.size(), 2u);
    EXPECT_EQ(title[0], "Euler, n = 5, h = 0.6");
    EXPECT_EQ(title[1].rfind("max |y1 \u2212 2x| = 2.379183861; max |y2 \u2212 e^x| = ", 0), 0u)
        << title[1];
}

} // namespace
