// SPDX-License-Identifier: MIT
#include "chart/series.h"

#include <new>
#include <utility>

namespace chart {

// Adds points to a series and has its chart invalidated when the series is active and belongs to
// one. TSeriesAppender writes a run of points in bulk: Start adds the first point singly and asks
// for room for the rest, and Flush closes the run with the number really written. The chart owns
// its series and gives each a pointer back to itself.
TLineSeries::TLineSeries(std::string name) : name_(std::move(name)) {}

std::size_t TLineSeries::AddXY(double x, double y, std::string_view label, TColor colour) {
    const std::size_t at = points_.Insert(x, y, colour, label);
    xRange_.Add(x);
    yRange_.Add(y);
    if (Active && chart_) {
        chart_->Invalidate();
    }
    return at;
}

void TLineSeries::Clear() {
    points_.Clear();
    xRange_ = {};
    yRange_ = {};
    if (Active && chart_) {
        chart_->Invalidate();
    }
}

bool TSeriesAppender::Start(double x, double y, TColor colour, std::size_t count, bool falling) {
    series_.AddPoint(x, y, colour);
    try {
        if (count > 0 && series_.points_.BeginRun(x, count, falling, colour, room_)) {
            from_ = room_.at;
            return true;
        }
    } catch (const std::bad_alloc&) {
        // The points go in one by one, each asking for its memory when it needs it.
    }
    // An empty room tells Flush that there is no run to close.
    room_ = TRunRoom{};
    return false;
}

void TSeriesAppender::Flush(std::size_t written) noexcept {
    if (room_.x == nullptr || room_.at == room_.end) {
        return;
    }
    // The count is made signed so that a negative step works: from 10 with 3 written, a step of -1
    // ends at 7.
    room_.at = from_ + static_cast<std::ptrdiff_t>(written) * room_.step;
    series_.points_.EndRun(room_, from_, series_.xRange_, series_.yRange_);
    if (written > 0 && series_.Active && series_.chart_) {
        series_.chart_->Invalidate();
    }
}

TChart::~TChart() {
    destroying_ = true;
    // The series go while the chart's other members still exist.
    series_.clear();
}

TLineSeries& TChart::AddSeries(std::string name) {
    series_.push_back(std::make_unique<TLineSeries>(std::move(name)));
    // The series is held by pointer, so the reference returned stays valid when series_ grows.
    series_.back()->chart_ = this;
    Invalidate();
    return *series_.back();
}

void TChart::SetInvalidateHandler(std::function<void()> handler) {
    invalidate_ = std::move(handler);
}

} // namespace chart
