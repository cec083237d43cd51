/*
 * Converts between axis values and pixel positions, and picks round values with labels for the
 * tick marks. Widened first turns a degenerate span into one of positive width, and TAxisMap
 * derives its scale from the result, so the division cannot meet a zero width. The constructor
 * also decides once whether Pixel may work in double or must use long double. Value inverts the
 * map without rounding, while FirstValueAt searches the doubles with Pixel itself as the test, so
 * its answer agrees exactly with where values are placed. Ticks builds on a finished map.
 */
#include "chart/axis_scale.h"

#include <QLocale>
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numeric>

namespace chart {

namespace {

constexpr long double kPixelLimit = 1e15L;

// floor(t + 1/2) for |t| <= kPixelLimit.
std::int64_t RoundPixel(double t) {
    const double u = t + 0.5;
    auto i = static_cast<std::int64_t>(u);
    // The cast truncates towards zero, which is one too high for negative fractions: t = -2.7
    // gives u = -2.2 and i = -2, corrected to -3.
    if (u < static_cast<double>(i)) {
        --i;
    }
    return i;
}

QString FormatTick(long double v, long double step, long double largest) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const int stepExponent = static_cast<int>(std::floor(std::log10(step)));
    if (largest >= 1e9L || largest < 1e-4L || stepExponent < -10) {
        // Significant digits from the leading digit of the largest value down to that of the step:
        // 3e9 with a step of 5e8 gives 9 - 8 + 1 = 2, enough for 2.5e9.
        const int largestExponent = static_cast<int>(std::floor(std::log10(largest)));
        const int digits = std::clamp(largestExponent - stepExponent + 1, 1, 17);
        return locale.toString(static_cast<double>(v), 'g', digits);
    }
    return locale.toString(static_cast<double>(v), 'f', std::max(0, -stepExponent));
}

// The finite doubles in ascending order as ascending integers, and back.
std::int64_t OrderKey(double v) {
    // Negative doubles have the sign bit set and their integers run the wrong way, so they are
    // mirrored below zero. Both zeros get key 0, and keys one apart are neighbouring doubles.
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}

double FromOrderKey(std::int64_t key) {
    return std::bit_cast<double>(key < 0 ? std::numeric_limits<std::int64_t>::min() - key : key);
}

} // namespace

// A span with min below max passes unchanged; otherwise only min counts, with NaN taken as 0 and
// infinities pulled to the finite limits. A span at 50 becomes 45 to 55, one at 0 becomes -1 to 1.
TAxisSpan Widened(TAxisSpan span) {
    if (span.min < span.max) {
        return span;
    }
    // Every value at one place: centre it in a span a fifth of its size (or of 2 around 0).
    const double v = std::isnan(span.min) ? 0.0 : std::clamp(span.min, -DBL_MAX, DBL_MAX);
    double d = std::fabs(v) * 0.1;
    // Near the largest doubles v + d or v - d can overflow, so the margin is halved until both
    // ends are finite.
    while (d > 0 && (!std::isfinite(v + d) || !std::isfinite(v - d))) {
        d /= 2;
    }
    // Reached for v = 0, and for values so tiny that a tenth of them rounds to zero.
    if (!(d > 0)) {
        d = 1;
    }
    if (v + d != v && v - d != v) {
        return TAxisSpan{v - d, v + d};
    }
    // At the end of the finite doubles no span is centred on v: a tenth of it on the inner side.
    const double inner = v - std::copysign(std::fabs(v) * 0.1, v);
    return v > 0 ? TAxisSpan{inner, v} : TAxisSpan{v, inner};
}

// low may exceed high, which gives a negative scale and an axis that runs the other way. Members
// are initialised in declaration order, so span_ must be declared before origin_ and scale_, which
// read it.
TAxisMap::TAxisMap(TAxisSpan span, int low, int high)
    : span_(Widened(span)), origin_(span_.min),
      scale_((static_cast<long double>(high) - low) /
             (static_cast<long double>(span_.max) - span_.min)),
      low_(low) {
    const double width = span_.max - span_.min;
    const double scale = static_cast<double>(scale_);
    // Double arithmetic is used only where width and scale are normal numbers and the ends are far
    // from overflow. Other spans, such as the whole range of double, whose width is infinite in
    // double, take the long double path.
    fast_ = std::isnormal(width) && std::isnormal(scale) && std::isfinite(width * 1e3) &&
            std::fabs(span_.min) < 1e300 && std::fabs(span_.max) < 1e300;
    fastOrigin_ = span_.min;
    fastScale_ = scale;
    fastLow_ = low;
}

// With a span of 0 to 10 on pixels 100 to 200 the scale is 10, and 2.5 lands on 125. Values
// outside the span are extrapolated, up to the pixel limit.
std::int64_t TAxisMap::Pixel(double v) const {
    constexpr double limit = static_cast<double>(kPixelLimit);
    if (std::isnan(v)) [[unlikely]] {
        // Not a place on the axis; callers draw only finite values.
        v = span_.min;
    }
    if (fast_) {
        const double t = fastLow_ + (v - fastOrigin_) * fastScale_;
        if (t > -limit && t < limit) {
            return RoundPixel(t);
        }
        return t < 0 ? RoundPixel(-limit) : RoundPixel(limit);
    }
    long double t = low_ + (static_cast<long double>(v) - origin_) * scale_;
    t = std::clamp(t, -kPixelLimit, kPixelLimit);
    return static_cast<std::int64_t>(std::floor(t + 0.5L));
}

// Accepts fractional pixels, so that callers can ask for the edge between two pixels, and clamps
// the result to the finite doubles.
double TAxisMap::Value(double pixel) const {
    const long double v = origin_ + (static_cast<long double>(pixel) - low_) / scale_;
    return static_cast<double>(
        std::clamp(v, static_cast<long double>(-DBL_MAX), static_cast<long double>(DBL_MAX)));
}

// The smallest finite double whose Pixel is at least the given one, or infinity when there is
// none. The search needs Pixel never to fall as values grow, so low must not exceed high. The two
// early returns also guarantee that both searches below meet a turning point before the ends.
double TAxisMap::FirstValueAt(std::int64_t pixel) const {
    if (Pixel(-DBL_MAX) >= pixel) {
        return -DBL_MAX;
    }
    if (Pixel(DBL_MAX) < pixel) {
        return std::numeric_limits<double>::infinity();
    }
    const std::int64_t least = OrderKey(-DBL_MAX);
    const std::int64_t greatest = OrderKey(DBL_MAX);
    auto below = [&](std::int64_t key) { return Pixel(FromOrderKey(key)) < pixel; };
    // Keys moved by up to `step` without leaving the finite doubles.
    auto down = [&](std::int64_t key, std::uint64_t step) {
        // The distance between two keys can exceed int64_t, so it is taken in unsigned arithmetic.
        return static_cast<std::uint64_t>(key) - static_cast<std::uint64_t>(least) <= step
                   ? least
                   : static_cast<std::int64_t>(static_cast<std::uint64_t>(key) - step);
    };
    auto up = [&](std::int64_t key, std::uint64_t step) {
        return static_cast<std::uint64_t>(greatest) - static_cast<std::uint64_t>(key) <= step
                   ? greatest
                   : static_cast<std::int64_t>(static_cast<std::uint64_t>(key) + step);
    };
    // From the value at the pixel's lower edge, which is at most a few units in the last place
    // off, by doubling steps to keys lo and hi with below(lo) and !below(hi); then bisection.
    const std::int64_t guess = OrderKey(Value(static_cast<double>(pixel) - 0.5));
    std::int64_t lo = guess;
    std::int64_t hi = guess;
    std::uint64_t step = 1;
    if (below(guess)) {
        // From a guess g the upper key tries g + 1, g + 3, g + 7 and so on, with lo following one
        // trial behind.
        do {
            lo = hi;
            hi = up(hi, step);
            step *= 2;
        } while (below(hi));
    } else {
        do {
            hi = lo;
            lo = down(lo, step);
            step *= 2;
        } while (!below(lo));
    }
    // Keeps below(lo) true and below(hi) false; once the keys are adjacent, hi is the first value
    // at the pixel.
    while (static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) > 1) {
        const std::int64_t mid = std::midpoint(lo, hi);
        if (below(mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return FromOrderKey(hi);
}

// Spacing is the wanted distance in pixels and must not be zero. For a span of 0 to 10 over 300
// pixels at spacing 50, the raw step 10 / 6 is rounded up to 2, giving ticks at 0, 2, 4, 6, 8 and
// 10.
std::vector<TTick> Ticks(const TAxisMap& map, int pixels, int spacing) {
    std::vector<TTick> ticks;
    const long double lo = map.Span().min;
    const long double hi = map.Span().max;
    const long double range = hi - lo;
    if (!(range > 0) || pixels <= 0) {
        return ticks;
    }
    const long double raw = range / std::max(1, pixels / spacing);
    const long double magnitude = std::pow(10.0L, std::floor(std::log10(raw)));
    const long double norm = raw / magnitude;
    const long double step = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
    const long double first = std::ceil(lo / step);
    const long double last = std::floor(hi / step);
    const long double largest = std::max(std::fabs(lo), std::fabs(hi));
    // Multiplying k by the step avoids the error that repeated addition would build up. The count
    // stops at 200 whatever the spacing.
    for (long double k = first; k <= last && ticks.size() < 200; k += 1) {
        long double v = k * step;
        // Also clears a negative zero: with lo = -1 and a step of 2, ceil(-0.5) is -0.
        if (std::fabs(v) < step * 1e-9L) {
            v = 0;
        }
        ticks.push_back(TTick{map.Pixel(static_cast<double>(v)), FormatTick(v, step, largest)});
    }
    return ticks;
}

} // namespace chart
