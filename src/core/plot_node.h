// SPDX-License-Identifier: MIT
// Unit1 without Qt: the stored chart layout of the main window and the node plotter that turns
// every node of a solve run into one point of each of the chart's four series.
#pragma once

#include "chart/series.h"
#include "runtime/fpu.h"
#include "solver/model.h"

#include <cstddef>
#include <cstdint>

namespace core {

class TRunPlot;

// Adds the node at x to the series at positions 0 to 3 of the chart, in this order: y1 (red),
// y2 (blue), 2x (green) and e^x (fuchsia), X and Y narrowed to double. m is not read. A value
// beyond the double range throws EOverflow before that position's series gets its point; the
// series at lower positions keep theirs. Called by EulerSolve with e^x at the node (evaluated
// without a test, a fault still flagged), it uses that value instead of evaluating it again.
struct TPlotNode {
    void operator()(const solver::TVector& y, std::uint16_t m, chart::TChart& chart,
                    long double x) const;
    void operator()(const solver::TVector& y, std::uint16_t /*m*/, chart::TChart& chart,
                    long double x, long double expX) const {
        // The same operations as the checked plotting with one test of the status word at the
        // end, which also sees a fault of expX.
        TNode node;
        TNode::NarrowDeferredTo(x, y[1], y[2], expX, node.x, node.y1, node.y2, node.twoX, node.e);
        if (rt::fpu::DeferredArithmetic{}.Faulted()) [[unlikely]] {
            PlotAfterFault(y, chart, x);
            return;
        }
        AddNode(chart, node);
    }

    // The colours of the series at positions 0 to 3.
    static constexpr chart::TColor kColours[4] = {chart::clRed, chart::clBlue, chart::clGreen,
                                                  chart::clFuchsia};

private:
    friend class TRunPlot;

    // The node's four points narrowed to double.
    struct TNode {
        double x, y1, y2, twoX, e;

        // Narrows into the given places without a test: a fault stays flagged, and the places
        // then hold nothing of use.
        [[gnu::always_inline]] static void NarrowDeferredTo(long double nodeX, long double y1In,
                                                            long double y2In, long double expX,
                                                            double& x, double& y1, double& y2,
                                                            double& twoX, double& e) {
            rt::fpu::DeferredArithmetic ar;
            using rt::fpu::NarrowDeferred;
            NarrowDeferred(nodeX, x);
            NarrowDeferred(y1In, y1);
            NarrowDeferred(y2In, y2);
            NarrowDeferred(ar.Mul(2.0L, nodeX), twoX);
            NarrowDeferred(expX, e);
        }
    };

    // Adds the narrowed node to the series at positions 0 to 3, in this order.
    static void AddNode(chart::TChart& chart, const TNode& node) {
        chart.Series(0).AddPoint(node.x, node.y1, kColours[0]);
        chart.Series(1).AddPoint(node.x, node.y2, kColours[1]);
        chart.Series(2).AddPoint(node.x, node.twoX, kColours[2]);
        chart.Series(3).AddPoint(node.x, node.e, kColours[3]);
    }

    // Clears the flags and plots the node again operation by operation, each narrowing
    // checked: throws the error of the first faulting operation, before that position's
    // series gets its point.
    [[gnu::cold, gnu::noinline]] static void PlotAfterFault(const solver::TVector& y,
                                                            chart::TChart& chart, long double x);
};
inline constexpr TPlotNode PlotNode{};

// The node plotter of one whole run: the same points as PlotNode at every node, and the same
// error at a faulting one. The first node's points go in as PlotNode adds them, and room for
// the rest of the run is reserved next to them in each series; the nodes that follow in order
// are gathered a chunk at a time and copied into that room. The series take them when the run
// ends, and before a node is plotted again operation by operation after a fault, or goes in
// as PlotNode adds it because it breaks the order (an X equal to the one before in a falling
// run) or finds no room; the later nodes then go in that way too.
//
// It stages (see solver::ReportStaging): the driver narrows each node under the test of the
// step that leads to it, and Commit takes the node.
class TRunPlot {
public:
    // For a run of `nodes` nodes into the chart's series 0 to 3; falling when b < a.
    TRunPlot(chart::TChart& chart, std::size_t nodes, bool falling);
    TRunPlot(const TRunPlot&) = delete;
    TRunPlot& operator=(const TRunPlot&) = delete;
    ~TRunPlot() { Flush(); }

    void operator()(const solver::TVector& y, std::uint16_t m, chart::TChart& chart,
                    long double x) {
        (*this)(y, m, chart, x, rt::fpu::DeferredArithmetic{}.Exp(x));
    }
    [[gnu::always_inline]] void operator()(const solver::TVector& y, std::uint16_t /*m*/,
                                           chart::TChart& chart, long double x, long double expX) {
        Stage(x, y[1], y[2], expX);
        if (!rt::fpu::DeferredArithmetic{}.Faulted()) [[likely]] {
            Commit();
            return;
        }
        PlotAfterFault(y, chart, x);
    }

    // The node's narrowing, deferred, straight into the next free place of the chunk, which
    // is taken only by Commit.
    [[gnu::always_inline]] void Stage(long double x, long double y1, long double y2,
                                      long double expX) {
        const std::size_t k = pending_;
        TPlotNode::TNode::NarrowDeferredTo(x, y1, y2, expX, x_[k], y1_[k], y2_[k], twoX_[k], e_[k]);
    }
    // Takes the staged node, narrowed without a fault.
    [[gnu::always_inline]] void Commit() {
        const std::size_t k = pending_;
        const double nodeX = x_[k];
        if (k < limit_ && (falling_ ? nodeX < last_ : nodeX >= last_)) [[likely]] {
            last_ = nodeX;
            if (++pending_ == kChunk) {
                Drain();
            }
            return;
        }
        PlotInTurn(TPlotNode::TNode{nodeX, y1_[k], y2_[k], twoX_[k], e_[k]});
    }

private:
    // The first node, which also reserves the room; or a node out of order.
    void PlotInTurn(const TPlotNode::TNode& node);
    [[gnu::cold, gnu::noinline]] void PlotAfterFault(const solver::TVector& y, chart::TChart& chart,
                                                     long double x);
    // Moves the pending nodes into the series' room.
    void Drain() noexcept;
    // The series take the nodes written; the room is used up.
    void Flush() noexcept;

    // The nodes are gathered here a chunk at a time and then copied into the rooms: eight
    // arrays written side by side at every node would slow the arithmetic down.
    static constexpr std::size_t kChunk = 256;

    chart::TSeriesAppender series_[4];
    chart::TChart& chart_;
    std::size_t nodes_;
    bool falling_;
    bool started_ = false;
    std::size_t room_ = 0;    // nodes that fit into every series' room
    std::size_t written_ = 0; // nodes written into the room
    std::size_t pending_ = 0; // nodes gathered and not yet written
    std::size_t limit_ = 0;   // nodes that may be gathered before the next Drain
    std::ptrdiff_t step_ = 1;
    double last_ = 0; // X of the node plotted last
    double* roomX_[4] = {};
    double* roomY_[4] = {};
    double x_[kChunk], y1_[kChunk], y2_[kChunk], twoX_[kChunk], e_[kChunk];
};

// Applies the chart's stored settings to an empty chart and attaches Series1 to Series4, in
// this order, with their stored settings.
void CreateChart1(chart::TChart& chart);

} // namespace core
