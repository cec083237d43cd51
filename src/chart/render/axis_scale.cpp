// SPDX-License-Identifier: MIT
// The axis map from values to pixels and back, and the ticks of linear and logarithmic axes.
#include "chart/render/axis_scale.h"

#include "chart/model/number_text.h"
#include "chart/render/locale_number.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

namespace chart {

namespace {

constexpr long double kPixelLimit = 1e15L;

// floor(t + 1/2) for |t| <= kPixelLimit.
std::int64_t RoundPixel(double t) {
    const double u = t + 0.5;
    auto i = static_cast<std::int64_t>(u);
    if (u < static_cast<double>(i)) {
        --i;
    }
    return i;
}

// Fixed notation unless its labels grow long and the exponent form is shorter.
constexpr std::size_t kLongFixed = 8;

// The finite doubles in ascending order as ascending integers, and back.
std::int64_t OrderKey(double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}

double FromOrderKey(std::int64_t key) {
    return std::bit_cast<double>(key < 0 ? std::numeric_limits<std::int64_t>::min() - key : key);
}

} // namespace

TAxisSpan Widened(TAxisSpan span) {
    if (span.min < span.max) {
        return span;
    }
    // Every value the same: centre it in a span a fifth of its size (or of 2 around 0).
    const double v = std::isnan(span.min) ? 0.0 : std::clamp(span.min, -DBL_MAX, DBL_MAX);
    double d = std::fabs(v) * 0.1;
    while (d > 0 && (!std::isfinite(v + d) || !std::isfinite(v - d))) {
        d /= 2;
    }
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

TAxisMap::TAxisMap(TAxisSpan span, int low, int high)
    : span_(Widened(span)), origin_(span_.min),
      scale_((static_cast<long double>(high) - low) /
             (static_cast<long double>(span_.max) - span_.min)),
      low_(low) {
    const double width = span_.max - span_.min;
    const double scale = static_cast<double>(scale_);
    fast_ = std::isnormal(width) && std::isnormal(scale) && std::isfinite(width * 1e3) &&
            std::fabs(span_.min) < 1e300 && std::fabs(span_.max) < 1e300;
    fastOrigin_ = span_.min;
    fastScale_ = scale;
    fastLow_ = low;
}

std::int64_t TAxisMap::Pixel(double v) const {
    constexpr double limit = static_cast<double>(kPixelLimit);
    if (std::isnan(v)) [[unlikely]] {
        // Not a value on the axis; callers draw only finite values.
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

double TAxisMap::Value(double pixel) const {
    const long double v = origin_ + (static_cast<long double>(pixel) - low_) / scale_;
    return static_cast<double>(
        std::clamp(v, static_cast<long double>(-DBL_MAX), static_cast<long double>(DBL_MAX)));
}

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

std::int64_t TAxisMap::PixelOf(long double v) const {
    long double t = low_ + (v - origin_) * scale_;
    t = std::clamp(t, -kPixelLimit, kPixelLimit);
    return static_cast<std::int64_t>(std::floor(t + 0.5L));
}

namespace {

// The ticks of Ticks, and with `values` the exact value of each.
std::vector<TTick> LinearTicks(const TAxisMap& map, int pixels, int spacing,
                               const TLabelExtent& extent, int gap,
                               std::vector<long double>* values) {
    std::vector<TTick> ticks;
    const long double lo = map.Span().min;
    const long double hi = map.Span().max;
    const long double range = hi - lo;
    if (!(range > 0) || pixels <= 0) {
        return ticks;
    }
    // The axis's pixel positions, whichever way it runs.
    const std::int64_t a = map.PixelOf(lo);
    const std::int64_t b = map.PixelOf(hi);
    const std::int64_t first = std::min(a, b);
    const std::int64_t last = std::max(a, b);
    const long double perUnit =
        static_cast<long double>(std::max<std::int64_t>(1, last - first)) / range;

    // The least step of 1, 2 or 5 times 10^e that is at least `spacing` pixels long.
    // Never finer than the doubles themselves: at most 17 significant digits.
    const double largest = std::max(std::fabs(map.Span().min), std::fabs(map.Span().max));
    const long double ulp = std::nextafter(largest, INFINITY) - largest;
    const long double raw =
        std::max(range / std::max(1, pixels / std::max(1, spacing)), std::isfinite(ulp) ? ulp : 0);
    int e = static_cast<int>(std::floor(std::log10(raw)));
    int m = 1;
    const auto step = [&] { return m * std::pow(10.0L, e); };
    while (step() < raw * (1 - 1e-12L)) {
        m = m == 1 ? 2 : m == 2 ? 5 : (++e, 1);
    }

    for (int attempt = 0; attempt < 64; ++attempt) {
        const long double s = step();
        // Multiples k * s from the first at or inside the start to the last at or inside
        // the end, judged by their pixels, which the quotients' rounding cannot move.
        long double kLo = std::ceil(lo / s);
        long double kHi = std::floor(hi / s);
        const auto inside = [&](long double k) {
            const std::int64_t p = map.PixelOf(k * s);
            return p >= first && p <= last;
        };
        if (inside(kLo - 1)) {
            kLo -= 1;
        }
        if (inside(kHi + 1)) {
            kHi += 1;
        }
        // Beyond 1e18 multiples of the step the labels would not fit into 64 bits; no span
        // of doubles needs that many, but a larger step is always safe.
        if (!(std::fabs(kLo) <= 1e18L && std::fabs(kHi) <= 1e18L)) {
            m = m == 1 ? 2 : m == 2 ? 5 : (++e, 1);
            continue;
        }
        std::vector<std::int64_t> ks;
        for (long double k = kLo; k <= kHi && ks.size() < 200; k += 1) {
            if (inside(k)) {
                ks.push_back(static_cast<std::int64_t>(k));
            }
        }
        std::vector<std::string> fixed, exponent;
        std::size_t fixedLength = 0, exponentLength = 0;
        for (const std::int64_t k : ks) {
            fixed.push_back(FixedText(k * m, e));
            exponent.push_back(ExponentText(k * m, e));
            fixedLength = std::max(fixedLength, fixed.back().size());
            exponentLength = std::max(exponentLength, exponent.back().size());
        }
        const bool useFixed = fixedLength <= kLongFixed || fixedLength <= exponentLength;
        ticks.clear();
        if (values) {
            values->clear();
        }
        int widest = 0;
        for (std::size_t i = 0; i < ks.size(); ++i) {
            TTick t{map.PixelOf(static_cast<long double>(ks[i]) * s),
                    Localised(useFixed ? fixed[i] : exponent[i])};
            if (extent) {
                widest = std::max(widest, extent(t.text));
            }
            ticks.push_back(std::move(t));
            if (values) {
                values->push_back(static_cast<long double>(ks[i]) * s);
            }
        }
        // Neighbours stand s * perUnit pixels apart, give or take the rounding of each.
        const bool fits = ticks.size() < 2 || !extent || s * perUnit - 1 >= widest + gap;
        if (fits || ks.size() >= 200) {
            break;
        }
        m = m == 1 ? 2 : m == 2 ? 5 : (++e, 1);
    }
    return ticks;
}

} // namespace

std::vector<TTick> Ticks(const TAxisMap& map, int pixels, int spacing, const TLabelExtent& extent,
                         int gap) {
    return LinearTicks(map, pixels, spacing, extent, gap, nullptr);
}

std::vector<TTick> LogTicks(const TAxisMap& map, int pixels, int spacing) {
    std::vector<TTick> ticks;
    const long double lo = map.Span().min;
    const long double hi = map.Span().max;
    const long double range = hi - lo;
    if (!(range > 0) || pixels <= 0 || !std::isfinite(static_cast<double>(range))) {
        return ticks;
    }
    const long double perDecade = pixels / range;
    // Within a decade: 1 only, 1, 2 and 5, or every digit, whichever keeps `spacing` pixels
    // between the closest neighbours (9 and 10 stand closest among the digits).
    static const std::vector<int> kOne{1}, kThree{1, 2, 5}, kNine{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<int>* mantissas = &kOne;
    long double decades = 1;
    if (perDecade * std::log10(10.0L / 9) >= spacing) {
        mantissas = &kNine;
    } else if (perDecade * std::log10(2.5L) >= spacing) {
        mantissas = &kThree;
    } else {
        // Every so many decades: 1, 2, 5, 10, 20, ... of them.
        int m = 1;
        long double p = 1;
        while (decades * perDecade < spacing && decades < 1e6L) {
            m = m == 1 ? 2 : m == 2 ? 5 : (p *= 10, 1);
            decades = m * p;
        }
    }
    const long double eLo = std::floor(lo / decades) * decades;
    std::vector<std::pair<long double, std::pair<int, int>>> positions;
    for (long double e = eLo; e <= hi && positions.size() < 200; e += decades) {
        for (const int m : *mantissas) {
            const long double at = e + std::log10(static_cast<long double>(m));
            if (at >= lo - 1e-12L && at <= hi + 1e-12L && positions.size() < 200) {
                positions.push_back({at, {m, static_cast<int>(e)}});
            }
        }
    }
    std::size_t fixedLength = 0;
    for (const auto& [at, me] : positions) {
        fixedLength = std::max(fixedLength, FixedText(me.first, me.second).size());
    }
    const bool useFixed = fixedLength <= kLongFixed;
    for (const auto& [at, me] : positions) {
        ticks.push_back({map.PixelOf(at), Localised(useFixed ? FixedText(me.first, me.second)
                                                             : ExponentText(me.first, me.second))});
    }
    if (ticks.size() >= 2) {
        return ticks;
    }
    // A span within a decade, zoomed in: the ticks of the values themselves, which lie almost
    // evenly there, each at the position of its logarithm.
    const TAxisSpan values{std::pow(10.0, static_cast<double>(lo)),
                           std::pow(10.0, static_cast<double>(hi))};
    if (!(values.min < values.max) || !std::isfinite(values.max)) {
        return ticks;
    }
    const TAxisMap linear(values, static_cast<int>(map.PixelOf(lo)),
                          static_cast<int>(map.PixelOf(hi)));
    std::vector<long double> exact;
    std::vector<TTick> fine = LinearTicks(linear, pixels, spacing, {}, 0, &exact);
    for (std::size_t i = 0; i < fine.size(); ++i) {
        fine[i].pixel = map.PixelOf(std::log10(exact[i]));
    }
    return fine.size() > ticks.size() ? fine : ticks;
}

} // namespace chart
