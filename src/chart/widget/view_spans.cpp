// SPDX-License-Identifier: MIT
// Moves and scales the spans of a zoom within the finite doubles.
#include "chart/widget/view_spans.h"

#include <cfloat>
#include <cmath>

namespace chart {

namespace {

constexpr long double kLimit = DBL_MAX;

// lo..hi (lo < hi) moved or cut to lie within the finite doubles, its width kept where it fits.
TAxisSpan Inside(long double lo, long double hi) {
    if (hi - lo >= 2 * kLimit) {
        return TAxisSpan{-DBL_MAX, DBL_MAX};
    }
    if (hi > kLimit) {
        lo -= hi - kLimit;
        hi = kLimit;
    } else if (lo < -kLimit) {
        hi += -kLimit - lo;
        lo = -kLimit;
    }
    return TAxisSpan{static_cast<double>(lo), static_cast<double>(hi)};
}

} // namespace

TAxisSpan Shifted(TAxisSpan span, long double by) {
    if (!std::isfinite(by)) {
        by = by > 0 ? 2 * kLimit : -2 * kLimit;
    }
    const TAxisSpan moved = Inside(span.min + by, span.max + by);
    // Rounding to double may close a span of a few units in the last place.
    return moved.min < moved.max ? moved : span;
}

std::optional<TAxisSpan> Scaled(TAxisSpan span, long double at, long double factor) {
    if (!(factor > 0) || !std::isfinite(at)) {
        return std::nullopt;
    }
    if (!std::isfinite(factor)) {
        return TAxisSpan{-DBL_MAX, DBL_MAX};
    }
    const long double lo = at - (at - span.min) * factor;
    const long double hi = at + (span.max - at) * factor;
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        return TAxisSpan{-DBL_MAX, DBL_MAX};
    }
    const TAxisSpan scaled = Inside(lo, hi);
    if (!(scaled.min < scaled.max)) {
        return std::nullopt;
    }
    return scaled;
}

std::optional<TAxisSpan> Between(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b) || a == b) {
        return std::nullopt;
    }
    return a < b ? TAxisSpan{a, b} : TAxisSpan{b, a};
}

} // namespace chart
