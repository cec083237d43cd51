// SPDX-License-Identifier: MIT
// The kept runs: copies of a run's series, the newest kept, the oldest dropped, their shades.
#include "chart/model/kept_runs.h"

#include <algorithm>

namespace chart {

void TKeptRuns::Hold(const TChart& chart, const std::vector<std::size_t>& series) {
    // Dropped first, and the new run is built apart, so an exception while copying leaves no
    // half-filled candidate.
    candidate_.reset();
    auto run = std::make_unique<TKeptRun>();
    for (const std::size_t position : series) {
        if (position >= chart.SeriesCount() || chart.Series(position).Count() == 0) {
            continue;
        }
        const TLineSeries& from = chart.Series(position);
        TKeptCurve curve;
        curve.source = position;
        // The unshaded colour is kept, so that Recolour starts from it each time and shades do not
        // build up.
        curve.colour = from.LineColour();
        curve.series = std::make_unique<TLineSeries>(from.Name());
        TLineSeries& copy = *curve.series;
        copy.Reserve(from.Count());
        from.ForEach([&copy](double x, double y, TColor) { copy.AddPoint(x, y, clTeeColor); });
        if (run->curves.empty()) {
            // Empty series were skipped above, so this cannot wrap below zero; 501 points give 500
            // steps.
            run->steps = from.Count() - 1;
        }
        run->curves.push_back(std::move(curve));
    }
    if (!run->curves.empty()) {
        candidate_ = std::move(run);
    }
}

void TKeptRuns::Keep() {
    if (!candidate_) {
        return;
    }
    // Room is made before the push, so no more than kMost runs are held.
    if (runs_.size() == kMost) {
        runs_.pop_front();
    }
    // The move leaves the candidate null, so a second Keep without a new Hold does nothing.
    runs_.push_back(std::move(candidate_));
    // Each older run has aged by one, so all shades are worked out again.
    Recolour();
}

void TKeptRuns::Clear() {
    runs_.clear();
    candidate_.reset();
}

TColor TKeptRuns::Shade(TColor colour, std::size_t i, std::size_t count) {
    // The newest kept run at 55 % of the line's colour, each older one 4 % less.
    const std::size_t age = count > i ? count - 1 - i : 0;
    // The cap on age keeps the strength at 15 or more, so the unsigned subtraction cannot wrap.
    const unsigned strength = 55 - 4 * static_cast<unsigned>(std::min<std::size_t>(age, 10));
    TColor shade = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned c = (colour >> shift) & 0xFF;
        // Scales the channel's distance from white, rounded by the 50: at strength 55, 0 becomes
        // 255 - 140 = 115, while 255 stays 255.
        const unsigned pale = 255 - ((255 - c) * strength + 50) / 100;
        shade |= static_cast<TColor>(pale) << shift;
    }
    return shade;
}

void TKeptRuns::Recolour() {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        for (TKeptCurve& curve : runs_[i]->curves) {
            curve.series->SeriesColor = Shade(curve.colour, i, runs_.size());
        }
    }
}

// Counted among the runs kept now, so once the first of two runs of 500 steps is dropped, the
// other goes from 2 to 1 and its label loses the "(2)".
std::size_t TKeptRuns::Ordinal(std::size_t i) const {
    std::size_t same = 0;
    for (std::size_t k = 0; k <= i && k < runs_.size(); ++k) {
        same += runs_[k]->steps == runs_.at(i)->steps ? 1 : 0;
    }
    return same;
}

std::string TKeptRuns::Label(std::size_t i) const {
    std::string label = "n = " + std::to_string(Run(i).steps);
    const std::size_t ordinal = Ordinal(i);
    if (ordinal > 1) {
        label += " (" + std::to_string(ordinal) + ")";
    }
    return label;
}

} // namespace chart
