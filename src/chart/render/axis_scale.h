// SPDX-License-Identifier: MIT
// One axis: the values it spans, the map from values to pixel positions, and its ticks.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace chart {

// The values an axis spans, least to greatest.
struct TAxisSpan {
    double min = 0;
    double max = 1;

    bool operator==(const TAxisSpan&) const = default;
};

// The span itself when its ends differ; otherwise a span around the one value, so that such
// an axis still has a scale.
TAxisSpan Widened(TAxisSpan span);

// Maps values to pixel positions: `min` of the span to `low`, `max` to `high`. An empty span
// (min == max) is widened first.
class TAxisMap {
public:
    TAxisMap() = default;
    TAxisMap(TAxisSpan span, int low, int high);

    const TAxisSpan& Span() const { return span_; }
    // The same span onto the same pixels.
    bool operator==(const TAxisMap&) const = default;
    // The pixel position of v, rounded to whole pixels and kept within +-1e15; never
    // decreasing in v when low < high.
    std::int64_t Pixel(double v) const;
    // The same for a value between the doubles (a tick's exact decimal value).
    std::int64_t PixelOf(long double v) const;
    // The value at a pixel position.
    double Value(double pixel) const;
    // The least finite value whose pixel position is at least `pixel` (low < high only);
    // +infinity when there is none.
    double FirstValueAt(std::int64_t pixel) const;

private:
    TAxisSpan span_;
    long double origin_ = 0;
    long double scale_ = 1;
    long double low_ = 0;
    // The same map in double arithmetic, used where the span's width and the scale are
    // ordinary doubles (every span but the most extreme ones).
    bool fast_ = false;
    double fastOrigin_ = 0;
    double fastScale_ = 1;
    double fastLow_ = 0;
};

// A labelled position on an axis.
struct TTick {
    std::int64_t pixel;
    QString text;
};

// Ticks at whole multiples of a step of 1, 2 or 5 times a power of ten, at least `spacing`
// pixels apart along an axis of `pixels` pixels, from the first multiple at or just inside
// the start of the span to the last one at or just inside its end; at most 200. With
// `extent`, the space that a label takes along the axis (its width on a horizontal axis, its
// height on a vertical one), the step grows until neighbouring labels keep `gap` pixels
// between them, so that no two overlap.
//
// A label is the tick's exact decimal value in its shortest form: no trailing zeros and no
// rounding noise, so that neighbouring labels always differ. An axis whose labels would be
// long in fixed notation writes all of them with an exponent ("1.5e307", "2e-6"). The
// decimal point and the minus sign are those of the system's locale.
using TLabelExtent = std::function<int(const QString& label)>;
std::vector<TTick> Ticks(const TAxisMap& map, int pixels, int spacing,
                         const TLabelExtent& extent = {}, int gap = 0);

// The ticks of a logarithmic axis, whose map takes common logarithms: at whole powers of ten
// (every so many decades where they stand close), and at 2 and 5 or every digit times them
// where a decade has the space; at least `spacing` pixels apart, at most 200. Labels as above
// ("0.001", "200", "1e-7"). A span zoomed in so far that fewer than two of those fall inside
// gets the ticks of its values as on a linear axis, each at its logarithm's position.
std::vector<TTick> LogTicks(const TAxisMap& map, int pixels, int spacing);

} // namespace chart
