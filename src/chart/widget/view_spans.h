// SPDX-License-Identifier: MIT
// The spans that a user's zoom and pan put in place of the automatic axes.
//
// Also the arithmetic that moves and scales them. Every span that comes out lies within the
// finite doubles, with its least value below its greatest: the view can always be painted and
// moved back.
#pragma once

#include "chart/render/axis_scale.h"

#include <optional>

namespace chart {

// The span moved by `by` (in the span's own units), its width kept; a span that would leave
// the finite doubles stops at their end.
TAxisSpan Shifted(TAxisSpan span, long double by);

// The span scaled by `factor` around the value `at`: what stands at `at` stays there, every
// other value moves `factor` times as far from it. A span wider than the finite doubles
// becomes all of them; nothing when the span would shrink to a single double.
std::optional<TAxisSpan> Scaled(TAxisSpan span, long double at, long double factor);

// The span from a to b in either order, or nothing when they are one double (or not finite).
std::optional<TAxisSpan> Between(double a, double b);

// The zoom and pan state of a view: both spans in place of the automatic ones, or neither.
class TViewSpans {
public:
    bool Zoomed() const { return x_.has_value(); }
    const std::optional<TAxisSpan>& X() const { return x_; }
    const std::optional<TAxisSpan>& Y() const { return y_; }

    void Set(TAxisSpan x, TAxisSpan y) {
        x_ = x;
        y_ = y;
    }
    void Reset() {
        x_.reset();
        y_.reset();
    }

private:
    std::optional<TAxisSpan> x_;
    std::optional<TAxisSpan> y_;
};

} // namespace chart
