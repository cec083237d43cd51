// SPDX-License-Identifier: MIT
// The text that a screen reader reads for the chart.
#include "chart/render/chart_description.h"

#include "chart/render/locale_number.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>

namespace chart {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("chart", text);
}

// A text with a count, %n, in the plural form of the count.
QString Tr(const char* text, std::size_t n) {
    return QCoreApplication::translate("chart", text, nullptr,
                                       static_cast<int>(std::min<std::size_t>(n, INT_MAX)));
}

QString Span(double from, double to) {
    return Tr(QT_TRANSLATE_NOOP("chart", "from %1 to %2")).arg(SevenDigits(from), SevenDigits(to));
}

} // namespace

QString RunErrorsText(const TRunErrors& errors,
                      const std::vector<TReadoutDifference>& differences) {
    QStringList parts;
    if (errors.step) {
        parts << Tr(QT_TRANSLATE_NOOP("chart", "h = %1")).arg(SevenDigits(*errors.step));
    }
    for (std::size_t k = 0; k < differences.size() && k < errors.largest.size(); ++k) {
        if (errors.largest[k]) {
            parts << Tr(QT_TRANSLATE_NOOP("chart", "max |%1| = %2"))
                         .arg(QString::fromStdString(differences[k].label),
                              SevenDigits(*errors.largest[k]));
        }
    }
    return parts.join(QStringLiteral("; "));
}

QString DescribeChart(const TChart& chart, const TChartLayout& layout, bool zoomed,
                      const QString& readout, const QString& run) {
    QStringList parts;
    for (const std::string& line : chart.Title.Text) {
        parts << QString::fromStdString(line);
    }
    if (!run.isEmpty()) {
        parts << Tr(QT_TRANSLATE_NOOP("chart", "Run shown: %1")).arg(run);
    }
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& s = chart.Series(i);
        const QString name = QString::fromStdString(s.DisplayName());
        if (layout.options.Hidden(i)) {
            parts << Tr(QT_TRANSLATE_NOOP("chart", "%1: hidden")).arg(name);
        } else if (s.Count() == 0) {
            parts << Tr(QT_TRANSLATE_NOOP("chart", "%1: no points")).arg(name);
        } else if (s.XRange().Empty() || s.YRange().Empty()) {
            parts << Tr(QT_TRANSLATE_N_NOOP("chart", "%1: %n point(s), none drawable"), s.Count())
                         .arg(name);
        } else {
            parts << Tr(QT_TRANSLATE_N_NOOP("chart", "%1: %n point(s), X %2, Y %3"), s.Count())
                         .arg(name, Span(s.XRange().min, s.XRange().max),
                              Span(s.YRange().min, s.YRange().max));
        }
    }
    if (layout.options.kept && layout.options.kept->Count() > 0) {
        QStringList runs;
        for (std::size_t k = 0; k < layout.options.kept->Count(); ++k) {
            runs << KeptRunText(layout.options.kept->Run(k));
        }
        parts << Tr(QT_TRANSLATE_NOOP("chart", "Earlier runs kept: %1"))
                     .arg(runs.join(QStringLiteral(", ")));
    }
    if (layout.options.logY) {
        parts << Tr(QT_TRANSLATE_NOOP("chart", "Y axis logarithmic"));
    }
    if (zoomed && layout.hasData) {
        const TAxisSpan x = layout.x.Span();
        TAxisSpan y = layout.y.Span();
        if (layout.options.logY) {
            // The values, not their logarithms.
            y = TAxisSpan{std::pow(10.0, y.min), std::pow(10.0, y.max)};
        }
        parts << Tr(QT_TRANSLATE_NOOP("chart", "Zoomed: X %1, Y %2"))
                     .arg(Span(x.min, x.max), Span(y.min, y.max));
    }
    if (!readout.isEmpty()) {
        parts << Tr(QT_TRANSLATE_NOOP("chart", "Under the cursor: %1")).arg(readout);
    }
    return parts.join(QStringLiteral(". ")) + QLatin1Char('.');
}

} // namespace chart
