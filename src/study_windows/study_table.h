// SPDX-License-Identifier: MIT
// The convergence study as a table file, and the node count of a row as the window shows it.
//
// The CSV has the header "method,arithmetic,n,n_used,h,e1,e2,M1,M2,order1,order2" and one line
// a row of the study: the method and arithmetic ("Euler", "extended"; "RK4", "single"), the node
// count as typed and the count the run took (its low 16 bits), then the step, the errors at the
// last node, the largest errors and the observed orders, each narrowed to a double and in the
// shortest form that reads back as that double (an order that was not found empty). A row whose run
// failed holds "error CLASS: MESSAGE" in the field of h and nothing after it; n_used is empty where
// the texts could not be converted.
#pragma once

#include "study/study.h"

#include <QString>
#include <string>
#include <vector>

class QIODevice;

namespace study_windows {

// The header line of the table file, without its line break.
std::string StudyCsvHeader();
// The whole file: the header and a line a row of every study in order (a study a method in an
// arithmetic), each ending in a line break.
std::string StudyCsvText(const std::vector<study::TStudy>& studies);
std::string StudyCsvText(const study::TStudy& study);
// The file into a device (a producer of chart::WriteFile); false when a write failed.
bool WriteStudyCsv(const std::vector<study::TStudy>& studies, QIODevice& device);

// The n of a row: the count as typed and, where the run took another count, that one after an
// arrow ("100000 \u2192 34464").
QString CountText(const study::TStudyRow& row);

// Whether an interval from a to b holds x = 0 or ends at it.
bool HoldsZero(long double a, long double b);
// The note for such an interval: "the interval holds x = 0, where y1' is not defined: the
// errors near it say nothing about the method".
QString ZeroNote();
// The note for the interval of the texts a and b, or an empty text where it does not hold
// x = 0 or a text is not a number.
QString IntervalNote(const std::string& aText, const std::string& bText, char32_t separator);

} // namespace study_windows
