// SPDX-License-Identifier: MIT
// The decimal separator that the user types: the first character of the decimal symbol of
// the system's regional settings, or "." when they give none.
#pragma once

class QLocale;

namespace regional {

char32_t DecimalSeparatorOf(const QLocale& locale);
char32_t SystemDecimalSeparator();

} // namespace regional
