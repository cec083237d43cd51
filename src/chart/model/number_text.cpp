// SPDX-License-Identifier: MIT
#include "chart/model/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace chart {

std::string ShortestText(double v) {
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (r.ec != std::errc()) {
        return "nan";
    }
    return std::string(buffer, r.ptr);
}

std::string TextWithin(double v, double tolerance) {
    if (!std::isfinite(v) || !(tolerance > 0) || !std::isfinite(tolerance)) {
        return ShortestText(v);
    }
    char buffer[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
        const double back = std::strtod(buffer, nullptr);
        if (std::fabs(static_cast<long double>(back) - v) <= tolerance) {
            // The same digits in the shortest form's style ("1e+20", not "1.0e+20").
            return ShortestText(back);
        }
    }
    return ShortestText(v);
}

} // namespace chart
