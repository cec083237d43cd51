// SPDX-License-Identifier: MIT
// The column summaries that large segments keep from one frame to the next: whatever changes
// after a frame (points added, a run, a zoom, a pan, a series hidden, the error view, a
// logarithmic axis), the next frame is the picture that a view that never painted before
// paints of the same chart in the same state, pixel for pixel.
#include "chart/model/series.h"
#include "chart/widget/chart_view.h"
#include "core/chart1.h"
#include "view_test_support.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

// A chart of default runs of 65535 steps, whose curves are segments large enough to keep
// their columns, and a view of Chart1's size on it.
struct TShownRuns {
    chart::TChart chart;
    chart::TChartView view;

    explicit TShownRuns(int runs) {
        core::CreateChart1(chart);
        for (int r = 0; r < runs; ++r) {
            Solve(chart, 1, 4 - 0.25L * r, 2, 65535);
        }
        view.resize(825, 353);
        view.setChart(&chart);
        view.setReadoutDifferences({{"y1 \u2212 2x", 0, 2}, {"y2 \u2212 e^x", 1, 3}});
    }
};

void Wheel(chart::TChartView& view, QPointF at, int delta) {
    QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
}

void Send(chart::TChartView& view, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

void Pan(chart::TChartView& view, QPoint by) {
    const QPoint from = view.chartLayout().plot.center();
    Send(view, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    Send(view, QEvent::MouseMove, from + by, Qt::NoButton, Qt::RightButton);
    Send(view, QEvent::MouseButtonRelease, from + by, Qt::RightButton, Qt::NoButton);
}

struct TChange {
    const char* name;
    std::function<void(TShownRuns&)> make;
};

std::ostream& operator<<(std::ostream& out, const TChange& change) {
    return out << change.name;
}

class KeptColumns : public testing::TestWithParam<TChange> {};

TEST_P(KeptColumns, NextFrameIsThePictureOfAViewThatNeverPainted) {
    const TChange& change = GetParam();
    TShownRuns painted(3);
    TShownRuns fresh(3);
    // Two frames, the second from what the first kept.
    const QImage before = painted.view.picture();
    ASSERT_TRUE(painted.view.picture() == before);

    change.make(painted);
    const QImage after = painted.view.picture();
    change.make(fresh);
    const QImage expected = fresh.view.picture();
    ASSERT_EQ(after.size(), expected.size());
    EXPECT_TRUE(after == expected) << change.name;
    // The frame after that again, from what the changed frame kept, and the view's own.
    EXPECT_TRUE(painted.view.picture() == expected) << change.name;
    EXPECT_TRUE(Render(painted.view) == Render(fresh.view)) << change.name;
}

const QPointF kAt(420, 170);

INSTANTIATE_TEST_SUITE_P(
    AfterAFrame, KeptColumns,
    testing::Values(
        TChange{"points_added_to_a_reference_curve",
                [](TShownRuns& s) {
                    chart::TChart::TRepaintBatch batch(s.chart);
                    for (int k = 0; k < 5000; ++k) {
                        s.chart.Series(2).AddPoint(1 + k * 1e-4, 30 - k * 1e-3, chart::clGreen);
                    }
                }},
        TChange{"points_after_the_last",
                [](TShownRuns& s) { s.chart.Series(3).AddPoint(4.5, 1, 0); }},
        TChange{"a_run_over_another_span",
                [](TShownRuns& s) { Solve(s.chart, 0.5L, 3, 2, 65535); }},
        TChange{"a_run_of_as_many_nodes_over_the_same_span",
                [](TShownRuns& s) { Solve(s.chart, 1, 3.5L, 1, 65535); }},
        TChange{"a_zoom", [](TShownRuns& s) { Wheel(s.view, kAt, 120); }},
        TChange{"a_zoom_in_and_out",
                [](TShownRuns& s) {
                    Wheel(s.view, kAt, 120);
                    s.view.picture();
                    Wheel(s.view, kAt, -120);
                }},
        TChange{"a_pan", [](TShownRuns& s) { Pan(s.view, QPoint(37, -11)); }},
        TChange{"a_zoom_and_a_pan",
                [](TShownRuns& s) {
                    Wheel(s.view, kAt, 240);
                    s.view.picture();
                    Pan(s.view, QPoint(-60, 5));
                }},
        TChange{"a_series_hidden", [](TShownRuns& s) { s.view.setSeriesHidden(3, true); }},
        TChange{"the_error_view", [](TShownRuns& s) { s.view.setErrorView(true); }},
        TChange{"the_error_view_and_back",
                [](TShownRuns& s) {
                    s.view.setErrorView(true);
                    s.view.picture();
                    s.view.setErrorView(false);
                }},
        TChange{"a_logarithmic_y_axis", [](TShownRuns& s) { s.view.setLogarithmicY(true); }},
        TChange{"the_curves_emptied_and_refilled",
                [](TShownRuns& s) {
                    for (std::size_t i = 0; i < s.chart.SeriesCount(); ++i) {
                        s.chart.Series(i).Clear();
                    }
                    Solve(s.chart, 1, 4, 2, 65535);
                }},
        TChange{"a_wider_view",
                [](TShownRuns& s) {
                    // A view not shown takes its resize event when it is next shown: sent here.
                    s.view.resize(1000, 353);
                    QResizeEvent resized(QSize(1000, 353), QSize(825, 353));
                    QApplication::sendEvent(&s.view, &resized);
                }}),
    [](const testing::TestParamInfo<TChange>& info) { return std::string(info.param.name); });

// The columns of a store read twice after each of many additions, which step the merges under
// way and drop the points they have merged from the segments they merge, against the
// summaries of the same stretches read one by one, which keep nothing.
TEST(KeptColumnsOfAStore, ReadingsBetweenAdditionsAndMergesAreThoseOfEachStretch) {
    chart::TPointStore store;
    std::vector<double> edges;
    for (int k = 0; k <= 200; ++k) {
        edges.push_back(1 + 3.0 * k / 200);
    }
    edges.push_back(INFINITY);
    std::vector<chart::TPointSummary> columns(edges.size() - 1);
    auto same = [&](int run, int part) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const chart::TPointSummary& p = columns[k];
            const chart::TPointSummary q = store.Summarise(edges[k], edges[k + 1]);
            const bool equal =
                p.empty == q.empty &&
                (p.empty ||
                 (p.first.x == q.first.x && p.first.y == q.first.y && p.last.x == q.last.x &&
                  p.last.y == q.last.y && p.lowest == q.lowest && p.highest == q.highest &&
                  p.first.colour == q.first.colour && p.last.colour == q.last.colour));
            if (!equal) {
                ADD_FAILURE() << "run " << run << " part " << part << " column " << k;
                return;
            }
        }
    };
    bool merged = false;
    for (int run = 0; run < 12; ++run) {
        // Runs large enough for their segments to keep their columns, some of them merged a
        // slice at a time; every third one falling.
        const int points = run % 3 == 2 ? 90000 : 30000;
        for (int part = 0; part < 4; ++part) {
            for (int i = 0; i < points / 4; ++i) {
                const int at = part * (points / 4) + i;
                const double t = 3.0 * (run % 3 == 1 ? points - at : at) / points;
                store.Add(1 + t + run * 1e-7, (1 + t) * (1 + t) + run, 7);
            }
            merged = merged || store.Merging();
            store.Summarise(edges, columns);
            same(run, part);
            store.Summarise(edges, columns);
            same(run, part);
        }
    }
    EXPECT_TRUE(merged);
    EXPECT_GT(store.SegmentCount(), 1u);
}

} // namespace
