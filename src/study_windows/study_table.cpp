// SPDX-License-Identifier: MIT
// Writes the study's rows as CSV and names the count that each row ran.
#include "study_windows/study_table.h"

#include "chart/io/chart_export.h"
#include "chart/model/number_text.h"
#include "runtime/convert.h"

#include <QCoreApplication>
#include <QIODevice>

namespace study_windows {

namespace {

std::string Number(long double v) {
    return chart::ShortestText(static_cast<double>(v));
}

std::string Order(const std::optional<double>& order) {
    return order ? chart::ShortestText(*order) : std::string();
}

void AppendRows(const study::TStudy& study, std::string& out) {
    // Every row of a study shares these two fields, so they are joined once, each with its comma,
    // and put before each row.
    const std::string names = std::string(methods::MethodName(study.method)) + ',' +
                              methods::ArithmeticName(study.arithmetic) + ',';
    for (const study::TStudyRow& row : study.rows) {
        out += names;
        // SplitCounts parts words at white space and semicolons, not at commas, so a typed 10,5
        // arrives here as one text and has to stay one field.
        out += chart::CsvField(row.nText);
        out += ',';
        if (row.converted) {
            out += std::to_string(row.n);
        }
        out += ',';
        if (!row.ok) {
            out += chart::CsvField("error " + row.errorClass + ": " + row.errorMessage);
            // The error text stands in the fifth of eleven fields, so six commas follow to keep e1
            // to order2 present but empty.
            out += ",,,,,,\n";
            continue;
        }
        // The order must follow StudyCsvHeader from h to M2. Each value brings the comma after it,
        // so order1 can follow directly.
        for (const long double v : {row.h, row.e1, row.e2, row.m1, row.m2}) {
            out += Number(v);
            out += ',';
        }
        out += Order(row.order1);
        out += ',';
        out += Order(row.order2);
        out += '\n';
    }
}

} // namespace

std::string StudyCsvHeader() {
    return "method,arithmetic,n,n_used,h,e1,e2,M1,M2,order1,order2";
}

std::string StudyCsvText(const std::vector<study::TStudy>& studies) {
    std::string out = StudyCsvHeader() + '\n';
    for (const study::TStudy& study : studies) {
        AppendRows(study, out);
    }
    return out;
}

std::string StudyCsvText(const study::TStudy& study) {
    return StudyCsvText(std::vector<study::TStudy>{study});
}

bool WriteStudyCsv(const std::vector<study::TStudy>& studies, QIODevice& device) {
    const std::string text = StudyCsvText(studies);
    // QIODevice::write gives the bytes taken or -1, so a short write counts as a failure just as
    // an error does.
    return device.write(text.data(), static_cast<qint64>(text.size())) ==
           static_cast<qint64>(text.size());
}

QString CountText(const study::TStudyRow& row) {
    const QString typed = QString::fromStdString(row.nText);
    // With 100000 typed, n is 34464 (100000 - 65536), the two differ and the arrow is shown. A
    // text that was not converted has no count to compare and is shown as typed.
    if (!row.converted || row.nTyped == static_cast<std::int32_t>(row.n)) {
        return typed;
    }
    return typed + QStringLiteral(" \u2192 ") + QString::number(row.n);
}

bool HoldsZero(long double a, long double b) {
    // Both orders of the ends are covered: -1 to 1 meets the first half, 1 to -1 the second. A NaN
    // fails every comparison and gives false.
    return (a <= 0 && b >= 0) || (a >= 0 && b <= 0);
}

QString ZeroNote() {
    return QCoreApplication::translate("study_windows", "the interval holds x = 0, where y1' "
                                                        "is not defined: the errors near it say "
                                                        "nothing about the method");
}

QString IntervalNote(const std::string& aText, const std::string& bText, char32_t separator) {
    try {
        return HoldsZero(rt::TextToExtended(aText, separator), rt::TextToExtended(bText, separator))
                   ? ZeroNote()
                   : QString();
    } catch (const rt::Exception&) {
        return QString();
    }
}

} // namespace study_windows
