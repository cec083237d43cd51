// SPDX-License-Identifier: MIT
// The decimal separator that the user types, taken from the system's regional settings.
//
// It is the first character of the decimal symbol of those settings, or "." when they give
// none.
#pragma once

class QLocale;

namespace regional {

char32_t DecimalSeparatorOf(const QLocale& locale);
char32_t SystemDecimalSeparator();

} // namespace regional
