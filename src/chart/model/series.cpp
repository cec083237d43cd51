// SPDX-License-Identifier: MIT
#include "chart/model/series.h"

#include <new>
#include <utility>

namespace chart {

TLineSeries::TLineSeries(std::string name) : name_(std::move(name)) {}

std::size_t TLineSeries::AddXY(double x, double y, std::string_view label, TColor colour) {
    const std::size_t at = points_.Insert(x, y, colour, label);
    if (Active && chart_) {
        chart_->Invalidate();
    }
    return at;
}

TColor TLineSeries::LineColour() const {
    TColor colour = PointColour;
    if (Count() > 0 && !UniformColour(colour)) {
        // Not every point has one colour: the last one's, found across the segments.
        colour = ValueColor(Count() - 1);
    }
    return colour == clTeeColor ? SeriesColor : colour;
}

void TLineSeries::Clear() {
    points_.Clear();
    if (Active && chart_) {
        chart_->Invalidate();
    }
}

TChart::~TChart() {
    destroying_ = true;
    series_.clear();
}

TLineSeries& TChart::AddSeries(std::string name) {
    series_.push_back(std::make_unique<TLineSeries>(std::move(name)));
    series_.back()->chart_ = this;
    Invalidate();
    return *series_.back();
}

void TChart::SetInvalidateHandler(std::function<void()> handler) {
    invalidate_ = std::move(handler);
    // A new handler has had no request yet.
    handlerCalled_ = false;
}

} // namespace chart
