// SPDX-License-Identifier: MIT
// The program's two text-to-number conversions, for the texts of the edit boxes.
//
// What the user types into the edit boxes becomes an extended real or a 32-bit integer, or an
// EConvertError.
//
// Texts are UTF-8. Both conversions take time linear in the length of the text, whatever it
// holds, and neither keeps any state.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

// An extended real:
//   blanks* [+|-] mantissa [(e|E) [+|-] digits*] blanks*
// blanks being the space character only and the mantissa digits* [separator digits*] with at
// least one character (the separator alone is 0). The exponent's digits are taken while the
// number formed by those taken so far is below 500; a digit left after that makes the text
// invalid, so exponents up to 4999 can be written. An exponent letter with no digits counts as
// no exponent. The separator is one Unicode character, matched by its UTF-8 bytes.
//
// The value is the decimal number rounded once to the nearest extended value, ties to the even
// significand; a "-" negates it (so "-0" is negative zero). A value that rounds beyond the
// largest finite extended value makes the text invalid; one below half the smallest subnormal
// becomes zero.
//
// Runs with every floating-point exception masked and rounding to nearest, whatever the caller's
// control word says, and leaves the x87 and SSE environments (control words and flags) and errno
// as it found them, so it never raises a floating-point error itself.
//
// An invalid text throws EConvertError "'<text>' is not a valid floating point value".
long double TextToExtended(std::string_view text, char32_t decimalSeparator);

// A 32-bit integer:
//   blanks* [+|-] decimal-digits+          in -2147483648 .. 2147483647
//   blanks* ($|x|X|0x|0X) hex-digits+       up to 4294967295, from 2147483648 on the negative
//                                           integer with the same 32 bits
// blanks being the space character only; nothing may follow the digits, not even a blank.
// Leading zeros are allowed in both forms.
//
// An invalid text throws EConvertError "'<text>' is not a valid integer value".
std::int32_t TextToInteger(std::string_view text);

} // namespace rt
