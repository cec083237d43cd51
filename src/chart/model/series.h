// SPDX-License-Identifier: MIT
// The chart model: a chart with its ordered list of line series and their settings.
//
// Each series holds its points and its stored settings. No drawing happens here: every change that
// the picture shows only asks for the chart to be repainted, through the handler that the chart's
// view installs.
#pragma once

#include "chart/model/point_store.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chart {

// Colours: red in the lowest byte, 0x00BBGGRR.
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0x000000;
// Reserved values: nothing is drawn; the point takes its series' colour.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clTeeColor = 0x20000000;

enum TChartListOrder { loNone, loAscending, loDescending };

// The settings of a series' X or Y list. The values are kept as they were added; the series
// keeps its points by ascending X whatever the order setting says.
struct TChartValueList {
    std::string Name;
    double Multiplier = 1.0;
    TChartListOrder Order = loNone;
    bool DateTime = false;
};

struct TSeriesMarks {
    int ArrowLength = 8;
    bool Visible = false;
};

enum TSeriesPointerStyle {
    psRectangle,
    psCircle,
    psTriangle,
    psDownTriangle,
    psCross,
    psDiagCross,
    psStar,
    psDiamond,
    psSmallDot
};

struct TSeriesPointer {
    bool InflateMargins = true;
    TSeriesPointerStyle Style = psRectangle;
    bool Visible = false;
};

enum TBrushStyle { bsSolid, bsClear };

// How a series' line is drawn: solid, dashed or dotted.
enum TPenStyle { psSolid, psDash, psDot };

struct TChartPen {
    TPenStyle Style = psSolid;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TChartWall {
    TBrush Brush;
};

struct TChartTitle {
    std::vector<std::string> Text;
    bool Visible = true;
};

struct TChartLegend {
    bool Visible = true;
};

// An axis' title, drawn beside its labels; none while empty.
struct TChartAxisTitle {
    std::string Caption;
};

class TChart;

class TLineSeries {
public:
    explicit TLineSeries(std::string name);
    TLineSeries(const TLineSeries&) = delete;
    TLineSeries& operator=(const TLineSeries&) = delete;

    const std::string& Name() const { return name_; }
    // The name that the legend, the readout and the exports show: the title, or the name
    // where the title is empty.
    const std::string& DisplayName() const { return Title.empty() ? name_ : Title; }
    TChart* ParentChart() const { return chart_; }

    // Stored settings.
    std::string Title;
    TColor SeriesColor = clTeeColor;
    bool Active = true;
    bool ShowInLegend = true;
    bool ColorEachPoint = false;
    // Not a stored setting: the colour that the series' points will be given, where the program
    // knows it before they come (clTeeColor where it does not). LineColour gives it while the
    // series is empty.
    TColor PointColour = clTeeColor;
    TChartValueList XValues{"X", 1.0, loAscending, false};
    TChartValueList YValues{"Y", 1.0, loNone, false};
    TSeriesMarks Marks;
    TSeriesPointer Pointer;
    TChartPen LinePen;

    std::size_t Count() const { return points_.Size(); }

    // Inserts the point after every point whose X is less than or equal to x (compared as
    // stored doubles), so the points stay in ascending X and among equal X the newest is
    // last; returns the position at which the point now stands. An active series asks for
    // its chart to be repainted. When memory runs out, throws std::bad_alloc and the series is
    // as it was.
    std::size_t AddXY(double x, double y, std::string_view label, TColor colour);
    // The same addition with an empty label, for callers that do not need the position.
    void AddPoint(double x, double y, TColor colour);

    // Removes every point; an active series asks for its chart to be repainted.
    void Clear();

    // The points in list order; positions from 0 to Count() - 1, std::out_of_range beyond.
    // The label's text stays valid until the series changes. Reading never allocates.
    double XValue(std::size_t i) const { return points_.X(i); }
    double YValue(std::size_t i) const { return points_.Y(i); }
    TColor ValueColor(std::size_t i) const { return points_.Colour(i); }
    std::string_view Label(std::size_t i) const { return points_.Label(i); }

    // Calls f(x, y, colour) for every point in list order.
    template <class F>
    void ForEach(F f) const {
        points_.ForEach(f);
    }

    // Reading for painting. False once a NaN X was added: an addition looks for its position
    // from the end and stops at a NaN X, so the points up to the last NaN X keep the order
    // they had when it came, and only ForEach reads the list as a whole.
    // The readings below cover the points after the last NaN X, which stand in ascending X.
    bool Sorted() const { return points_.Sorted(); }
    // The first position whose X is not less than x.
    std::size_t LowerBound(double x) const { return points_.LowerBound(x); }
    // The X of the first point whose X is not less than x; +infinity when there is none.
    double FirstXAtOrAfter(double x) const { return points_.FirstXAtOrAfter(x); }
    // The last point with finite X and Y whose X is less than x; false when there is none.
    bool LastBefore(double x, TPoint& point) const { return points_.LastBefore(x, point); }
    // The newest point whose X is x (the last of those with that X), whatever its Y; false
    // when there is none.
    bool LastAt(double x, TPoint& point) const { return points_.LastAt(x, point); }
    // The points with finite X and Y and from <= X < to.
    TPointSummary Summarise(double from, double to) const { return points_.Summarise(from, to); }
    // The same for consecutive intervals of X, such as the pixel columns of a plot: out[k] for
    // edges[k] <= X < edges[k + 1]. The edges ascend, one more than the summaries. Its cost
    // grows with the number of intervals and the logarithm of the number of points.
    void Summarise(std::span<const double> edges, std::span<TPointSummary> out) const {
        points_.Summarise(edges, out);
    }
    // Calls f(x, y, colour) in list order for every point whose X is not less than x, until
    // f returns false.
    template <class F>
    void VisitFrom(double x, F f) const {
        points_.VisitFrom(x, f);
    }
    // The colour of its drawn line, which its legend row shows: that of its last point in list
    // order (each stretch of the line takes the colour of the point at which it ends), where
    // clTeeColor stands for SeriesColor; while it is empty, PointColour or else SeriesColor.
    TColor LineColour() const;
    // True, with the colour, when every point has one colour.
    bool UniformColour(TColor& colour) const { return points_.UniformColour(colour); }

    // Room for n points in an empty series, so that a copy of known size takes the memory of
    // its points and no more; std::bad_alloc when the memory cannot be had.
    void Reserve(std::size_t n) { points_.Reserve(n); }
    // The storage, for tests of its structure.
    const TPointStore& Points() const { return points_; }

    // The finite X and Y values held.
    TValueRange XRange() const { return points_.XRange(); }
    TValueRange YRange() const { return points_.YRange(); }
    // The X of the point that came first since the series was last emptied (a run's node 0,
    // wherever the sorting put it); nothing while the series is empty.
    std::optional<double> FirstAddedX() const { return points_.FirstAddedX(); }

private:
    friend class TChart;

    std::string name_;
    TChart* chart_ = nullptr;
    TPointStore points_;
};

class TChart {
public:
    TChart() = default;
    ~TChart();
    TChart(const TChart&) = delete;
    TChart& operator=(const TChart&) = delete;

    // Stored settings.
    TChartWall BackWall;
    TChartTitle Title;
    bool View3D = false; // the chart is always drawn flat
    TChartLegend Legend;
    // Not stored settings: the titles of the bottom (X) and the left (Y) axis, empty at first.
    TChartAxisTitle BottomAxisTitle;
    TChartAxisTitle LeftAxisTitle;

    std::size_t SeriesCount() const { return series_.size(); }
    // The series at a position of the list; std::out_of_range beyond its end.
    TLineSeries& Series(std::size_t index) {
        if (index >= series_.size()) [[unlikely]] {
            ThrowListIndexError(index);
        }
        return *series_[index];
    }
    const TLineSeries& Series(std::size_t index) const {
        return const_cast<TChart*>(this)->Series(index);
    }

    // Creates a series at the end of the list.
    TLineSeries& AddSeries(std::string name);

    // Called at each request to repaint the chart, but for the requests that a TRepaintBatch
    // passes over.
    void SetInvalidateHandler(std::function<void()> handler);
    void Invalidate() {
        if (!invalidate_ || destroying_) {
            return;
        }
        if (repaintBatches_ > 0 && handlerCalled_) {
            return;
        }
        invalidate_();
        // Should the handler throw, the next request calls it again.
        handlerCalled_ = repaintBatches_ > 0;
    }

    // While one lives, only the first request to repaint calls the handler. For a run of
    // changes that nothing reads in between, such as the additions of a solve run: what the
    // handler does for the first request holds for the others, and it then runs once per run
    // rather than once per point. It must not outlive its chart.
    class TRepaintBatch {
    public:
        explicit TRepaintBatch(TChart& chart) : chart_(chart) { ++chart_.repaintBatches_; }
        ~TRepaintBatch() {
            if (--chart_.repaintBatches_ == 0) {
                chart_.handlerCalled_ = false;
            }
        }
        TRepaintBatch(const TRepaintBatch&) = delete;
        TRepaintBatch& operator=(const TRepaintBatch&) = delete;

    private:
        TChart& chart_;
    };

private:
    std::vector<std::unique_ptr<TLineSeries>> series_;
    std::function<void()> invalidate_;
    bool destroying_ = false;
    int repaintBatches_ = 0;     // TRepaintBatch objects alive
    bool handlerCalled_ = false; // while there are any, whether the handler has run
};

[[gnu::always_inline]] inline void TLineSeries::AddPoint(double x, double y, TColor colour) {
    points_.Add(x, y, colour);
    if (Active && chart_) {
        chart_->Invalidate();
    }
}

} // namespace chart
