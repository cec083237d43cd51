// SPDX-License-Identifier: MIT
#include "chart/model/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace chart {

std::string ShortestText(double v) {
    char buffer[64];
    // With no precision given, to_chars picks the fewest digits that read back as v. It writes no
    // terminating null, so the string is built from the end pointer.
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (r.ec != std::errc()) {
        return "nan";
    }
    return std::string(buffer, r.ptr);
}

std::string TextWithin(double v, double tolerance) {
    // Written as !(tolerance > 0) so that a NaN tolerance also takes this branch.
    if (!std::isfinite(v) || !(tolerance > 0) || !std::isfinite(tolerance)) {
        return ShortestText(v);
    }
    char buffer[64];
    // For v = 0.1234 and tolerance 0.01, one digit gives 0.1, off by 0.0234; two give 0.12, off by
    // 0.0034, and end the search.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
        const double back = std::strtod(buffer, nullptr);
        // Rounding up near the largest double can read back as infinity; the tolerance is finite
        // here, so that try fails.
        if (std::fabs(static_cast<long double>(back) - v) <= tolerance) {
            // The same digits in the shortest form's style ("1e+20", not "1.0e+20").
            return ShortestText(back);
        }
    }
    return ShortestText(v);
}

std::string FixedText(std::int64_t n, int e) {
    const bool negative = n < 0;
    // Negating as unsigned keeps the lowest int64 from overflowing.
    std::string digits =
        std::to_string(negative ? -static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
    std::string out;
    if (n == 0) {
        out = "0";
    } else if (e >= 0) {
        out = digits + std::string(static_cast<std::size_t>(e), '0');
    } else {
        const std::size_t point = static_cast<std::size_t>(-e);
        if (digits.size() <= point) {
            // Leaves one digit before the point: 25 with e = -3 becomes "0025", then "0" and
            // "025".
            digits.insert(0, point - digits.size() + 1, '0');
        }
        std::string whole = digits.substr(0, digits.size() - point);
        std::string fraction = digits.substr(digits.size() - point);
        while (!fraction.empty() && fraction.back() == '0') {
            fraction.pop_back();
        }
        out = fraction.empty() ? whole : whole + "." + fraction;
    }
    return negative ? "-" + out : out;
}

std::string ExponentText(std::int64_t n, int e) {
    if (n == 0) {
        return "0";
    }
    const bool negative = n < 0;
    std::uint64_t u = negative ? -static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    // Zero has returned above; it would loop forever here.
    while (u % 10 == 0) {
        u /= 10;
        ++e;
    }
    const std::string digits = std::to_string(u);
    // 1500 with e = 0 becomes 15 with e = 2, so the exponent is 2 + 2 - 1 = 3.
    const int exponent = e + static_cast<int>(digits.size()) - 1;
    std::string out = digits.substr(0, 1);
    if (digits.size() > 1) {
        out += "." + digits.substr(1);
    }
    out += "e" + std::to_string(exponent);
    return negative ? "-" + out : out;
}

} // namespace chart
