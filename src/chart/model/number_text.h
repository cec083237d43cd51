// SPDX-License-Identifier: MIT
// Numbers as text for the chart: the shortest exact text and the shortest close text.
//
// The first is the shortest form that reads back as the same double, the second the shortest
// form that stays within a given distance of the value.
#pragma once

#include <string>

namespace chart {

// The shortest decimal text that reads back (strtod, std::from_chars) as exactly v: "0.1",
// "2", "1e+300", "-5e-324"; "inf", "-inf" and "nan" for the values that are no numbers.
std::string ShortestText(double v);

// The shortest text of at most 17 significant digits, in fixed or exponent form, whose value
// lies within tolerance of v (with a tolerance of 0 or less: ShortestText).
std::string TextWithin(double v, double tolerance);

} // namespace chart
