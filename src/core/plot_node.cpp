// SPDX-License-Identifier: MIT
#include "core/plot_node.h"

#include "runtime/fpu.h"

#include <algorithm>
#include <cassert>

namespace core {

namespace {

// The node's points one position after the other, each narrowing checked: a fault throws
// before that position's series gets its point.
void PlotChecked(const solver::TVector& y, chart::TChart& chart, long double x) {
    using rt::fpu::ToDouble;
    // Narrowing x gives the same double, or the same overflow, at every position: once is
    // enough, before the first position.
    const double nodeX = ToDouble(x);

    const double y1 = ToDouble(y[1]);
    chart.Series(0).AddPoint(nodeX, y1, TPlotNode::kColours[0]);

    const double y2 = ToDouble(y[2]);
    chart.Series(1).AddPoint(nodeX, y2, TPlotNode::kColours[1]);

    const double twoX = ToDouble(solver::ExactY1(x));
    chart.Series(2).AddPoint(nodeX, twoX, TPlotNode::kColours[2]);

    const double expX = ToDouble(solver::ExactY2(x));
    chart.Series(3).AddPoint(nodeX, expX, TPlotNode::kColours[3]);
}

} // namespace

void TPlotNode::operator()(const solver::TVector& y, std::uint16_t m, chart::TChart& chart,
                           long double x) const {
    // e^x as EulerSolve hands it over: evaluated without a test, a fault still flagged for the
    // one test of the plotting.
    (*this)(y, m, chart, x, rt::fpu::DeferredArithmetic{}.Exp(x));
}

void TPlotNode::PlotAfterFault(const solver::TVector& y, chart::TChart& chart, long double x) {
    rt::fpu::ClearFlags();
    PlotChecked(y, chart, x);
}

TRunPlot::TRunPlot(chart::TChart& chart, std::size_t nodes, bool falling)
    : series_{chart::TSeriesAppender(chart.Series(0)), chart::TSeriesAppender(chart.Series(1)),
              chart::TSeriesAppender(chart.Series(2)), chart::TSeriesAppender(chart.Series(3))},
      chart_(chart), nodes_(nodes), falling_(falling) {}

void TRunPlot::PlotInTurn(const TPlotNode::TNode& node) {
    if (started_) {
        // Beyond the room or out of order: this node and the later ones go in by AddPoint.
        Flush();
        TPlotNode::AddNode(chart_, node);
        return;
    }
    started_ = true;
    const double values[4] = {node.y1, node.y2, node.twoX, node.e};
    bool room = true;
    for (std::size_t s = 0; s < 4; ++s) {
        room = series_[s].Start(node.x, values[s], TPlotNode::kColours[s], nodes_ - 1, falling_) &&
               room;
    }
    if (!room) {
        Flush();
        return;
    }
    room_ = nodes_ - 1;
    limit_ = std::min(kChunk, room_);
    step_ = series_[0].Step();
    for (std::size_t s = 0; s < 4; ++s) {
        roomX_[s] = series_[s].X();
        roomY_[s] = series_[s].Y();
    }
    last_ = node.x;
}

void TRunPlot::Drain() noexcept {
    const double* ys[4] = {y1_, y2_, twoX_, e_};
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(written_) * step_;
    const auto pending = static_cast<std::ptrdiff_t>(pending_);
    for (std::size_t s = 0; s < 4; ++s) {
        if (step_ > 0) {
            std::copy_n(x_, pending, roomX_[s] + at);
            std::copy_n(ys[s], pending, roomY_[s] + at);
        } else {
            // A falling run fills its room from the back.
            std::reverse_copy(x_, x_ + pending, roomX_[s] + at - pending + 1);
            std::reverse_copy(ys[s], ys[s] + pending, roomY_[s] + at - pending + 1);
        }
    }
    written_ += pending_;
    pending_ = 0;
    limit_ = std::min(kChunk, room_ - written_);
}

void TRunPlot::PlotAfterFault(const solver::TVector& y, chart::TChart& chart, long double x) {
    Flush();
    TPlotNode::PlotAfterFault(y, chart, x);
}

void TRunPlot::Flush() noexcept {
    Drain();
    for (chart::TSeriesAppender& s : series_) {
        s.Flush(written_);
    }
    room_ = written_;
    limit_ = 0;
}

namespace {

void ApplySeriesSettings(chart::TLineSeries& s, chart::TColor colour) {
    s.Marks.ArrowLength = 8;
    s.Marks.Visible = false;
    s.Pointer.InflateMargins = true;
    s.Pointer.Style = chart::psRectangle;
    s.Pointer.Visible = false;
    s.XValues = chart::TChartValueList{"X", 1.0, chart::loAscending, false};
    s.YValues = chart::TChartValueList{"Y", 1.0, chart::loNone, false};
    s.SeriesColor = colour;
}

} // namespace

void CreateChart1(chart::TChart& chart) {
    assert(chart.SeriesCount() == 0);
    chart.BackWall.Brush.Color = chart::clWhite;
    chart.BackWall.Brush.Style = chart::bsClear;
    chart.Title.Text = {"TChart"};
    chart.View3D = false;
    ApplySeriesSettings(chart.AddSeries("Series1"), chart::clRed);
    ApplySeriesSettings(chart.AddSeries("Series2"), chart::clGreen);
    ApplySeriesSettings(chart.AddSeries("Series3"), chart::clYellow);
    ApplySeriesSettings(chart.AddSeries("Series4"), chart::clBlue);
}

} // namespace core
