// SPDX-License-Identifier: MIT
// Numbers as the system's locale writes them.
//
// The one step from the model's number texts (number_text.h) to the screen, shared by the
// axes' labels, the readout and the screen reader's description.
#pragma once

#include <QString>
#include <string>

namespace chart {

// A number written with '.' and '-' ("-1.5e3") as the system's locale writes it: its decimal
// point and minus sign.
QString Localised(const std::string& text);

// A number to seven significant digits, what a reader takes in at once, as the locale writes
// it: "0,006", "54,59815".
QString SevenDigits(double v);

// What separates the numbers of a list as the locale writes them: "; " where its decimal point
// is a comma ("0,9930; 0,9811"), else ", " ("0.9930, 0.9811").
QString ListSeparator();

} // namespace chart
