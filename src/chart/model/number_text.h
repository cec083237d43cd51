// SPDX-License-Identifier: MIT
// Numbers as text for the chart, with '.' and '-' whatever the locale.
//
// The shortest form that reads back as the same double, the shortest form that stays within a
// given distance of the value, and an exact decimal (an axis tick's value) in fixed or
// exponent notation.
#pragma once

#include <cstdint>
#include <string>

namespace chart {

// The shortest decimal text that reads back (strtod, std::from_chars) as exactly v: "0.1",
// "2", "1e+300", "-5e-324"; "inf", "-inf" and "nan" for the values that are no numbers.
std::string ShortestText(double v);

// The shortest text of at most 17 significant digits, in fixed or exponent form, whose value
// lies within tolerance of v (with a tolerance of 0 or less: ShortestText).
std::string TextWithin(double v, double tolerance);

// The decimal n * 10^e written out in fixed notation, trailing zeros dropped: "1500", "0.25",
// "-3".
std::string FixedText(std::int64_t n, int e);

// The same decimal with an exponent and one digit before the point: "1.5e3", "2.5e-1", "0".
std::string ExponentText(std::int64_t n, int e);

} // namespace chart
