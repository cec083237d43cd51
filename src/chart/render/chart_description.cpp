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

// The context "chart" must match the one in the QT_TRANSLATE_NOOP marks around the literals passed
// in. Those marks only make the literal known to the translation tools and hand it on unchanged;
// the lookup happens here at run time.
QString Tr(const char* text) {
    return QCoreApplication::translate("chart", text);
}

// A text with a count, %n, in the plural form of the count.
QString Tr(const char* text, std::size_t n) {
    // translate takes the count as an int, so a larger count is capped at INT_MAX; a plain cast
    // could turn it negative and pick a wrong plural form.
    return QCoreApplication::translate("chart", text, nullptr,
                                       static_cast<int>(std::min<std::size_t>(n, INT_MAX)));
}

QString Span(double from, double to) {
    return Tr(QT_TRANSLATE_NOOP("chart", "from %1 to %2")).arg(SevenDigits(from), SevenDigits(to));
}

} // namespace

QString DescribeSeries(const TLineSeries& s) {
    const QString name = QString::fromStdString(s.DisplayName());
    if (s.Count() == 0) {
        return Tr(QT_TRANSLATE_NOOP("chart", "%1: no points")).arg(name);
    }
    // The series has points, but one axis has no range to speak, so the count is given without
    // spans.
    if (s.XRange().Empty() || s.YRange().Empty()) {
        return Tr(QT_TRANSLATE_N_NOOP("chart", "%1: %n point(s), none drawable"), s.Count())
            .arg(name);
    }
    // translate has already put the count in for %n. The single arg call then fills all three
    // places in one pass, so a "%2" inside a series name stays as it is.
    return Tr(QT_TRANSLATE_N_NOOP("chart", "%1: %n point(s), X %2, Y %3"), s.Count())
        .arg(name, Span(s.XRange().min, s.XRange().max), Span(s.YRange().min, s.YRange().max));
}

QString RunErrorsText(const TRunErrors& errors,
                      const std::vector<TReadoutDifference>& differences) {
    QStringList parts;
    if (errors.step) {
        parts << Tr(QT_TRANSLATE_NOOP("chart", "h = %1")).arg(SevenDigits(*errors.step));
    }
    // Entry k of `largest` belongs to difference k. The loop ends with the shorter list: three
    // differences and two errors give at most two "max" parts.
    for (std::size_t k = 0; k < differences.size() && k < errors.largest.size(); ++k) {
        if (errors.largest[k]) {
            parts << Tr(QT_TRANSLATE_NOOP("chart", "max |%1| = %2"))
                         .arg(QString::fromStdString(differences[k].label),
                              SevenDigits(*errors.largest[k]));
        }
    }
    // With no parts this is an empty string, which DescribeChart takes as no run to mention.
    return parts.join(QStringLiteral("; "));
}

QString DescribeChart(const TChart& chart, const TChartLayout& layout, bool zoomed,
                      const QString& readout, bool byKeys, const QString& run,
                      const QString& keys) {
    QStringList parts;
    // The node that the keys chose comes first: a screen reader speaks it on each key.
    if (byKeys && !readout.isEmpty()) {
        parts << Tr(QT_TRANSLATE_NOOP("chart", "At the node chosen by the keys: %1")).arg(readout);
    }
    for (const std::string& line : chart.Title.Text) {
        parts << QString::fromStdString(line);
    }
    if (!run.isEmpty()) {
        parts << Tr(QT_TRANSLATE_NOOP("chart", "Run shown: %1")).arg(run);
    }
    // A hidden series is still named, so that the listener knows it exists, but without its count
    // and spans.
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& s = chart.Series(i);
        parts << (layout.options.Hidden(i) ? Tr(QT_TRANSLATE_NOOP("chart", "%1: hidden"))
                                                 .arg(QString::fromStdString(s.DisplayName()))
                                           : DescribeSeries(s));
    }
    if (layout.options.logX) {
        parts << Tr(QT_TRANSLATE_NOOP("chart", "X axis logarithmic"));
    }
    if (layout.options.kept && layout.options.kept->Count() > 0) {
        QStringList runs;
        for (std::size_t k = 0; k < layout.options.kept->Count(); ++k) {
            runs << KeptRunText(*layout.options.kept, k);
        }
        parts << Tr(QT_TRANSLATE_NOOP("chart", "Earlier runs kept: %1"))
                     .arg(runs.join(QStringLiteral(", ")));
    }
    if (layout.options.compared && !layout.options.compared->Empty()) {
        // RunRowText numbers the kept runs first, so compared run k is row kept + k: with two kept
        // runs, the first compared run is row 2.
        const std::size_t kept = layout.options.kept ? layout.options.kept->Count() : 0;
        QStringList runs;
        for (std::size_t k = 0; k < layout.options.compared->runs.size(); ++k) {
            runs << RunRowText(layout.options, kept + k);
        }
        // Without runs the heading would stand with nothing after it; the loop below still names
        // those left out.
        if (!runs.isEmpty()) {
            parts << Tr(QT_TRANSLATE_NOOP("chart", "Methods compared: %1"))
                         .arg(runs.join(QStringLiteral("; ")));
        }
        for (const TLeftOutRun& run : layout.options.compared->leftOut) {
            parts << Tr(QT_TRANSLATE_NOOP("chart", "%1 left out of the comparison: %2"))
                         .arg(QString::fromStdString(run.name), QString::fromStdString(run.why));
        }
    }
    if (layout.options.logY) {
        parts << Tr(QT_TRANSLATE_NOOP("chart", "Y axis logarithmic"));
    }
    if (zoomed && layout.hasData) {
        TAxisSpan x = layout.x.Span();
        // The map of a logarithmic axis holds logarithms, so its ends are raised back to values:
        // -2 to 3 is spoken as 0.01 to 1000.
        if (layout.options.logX) {
            x = TAxisSpan{std::pow(10.0, x.min), std::pow(10.0, x.max)};
        }
        TAxisSpan y = layout.y.Span();
        if (layout.options.logY) {
            // The values, not their logarithms.
            y = TAxisSpan{std::pow(10.0, y.min), std::pow(10.0, y.max)};
        }
        parts << Tr(QT_TRANSLATE_NOOP("chart", "Zoomed: X %1, Y %2"))
                     .arg(Span(x.min, x.max), Span(y.min, y.max));
    }
    // The same readout opens the text when the keys chose the node, so it is spoken once, either
    // first or here.
    if (!byKeys && !readout.isEmpty()) {
        parts << Tr(QT_TRANSLATE_NOOP("chart", "Under the cursor: %1")).arg(readout);
    }
    QString text = parts.join(QStringLiteral(". ")) + QLatin1Char('.');
    // Appended after the closing full stop, so `keys` has to bring its own punctuation.
    if (!keys.isEmpty()) {
        text += u' ' + keys;
    }
    return text;
}

QString BriefReadout(const TChart& chart, const TReadout& readout,
                     const std::vector<std::size_t>& series) {
    QStringList parts;
    parts << QStringLiteral("X %1").arg(SevenDigits(readout.node));
    for (const TReadoutValue& value : readout.values) {
        // The index is checked first, because a readout may name a series that the chart lacks,
        // and Series(i) is called with it below. An empty `series` lets every value through.
        if (value.series < chart.SeriesCount() &&
            (series.empty() ||
             std::find(series.begin(), series.end(), value.series) != series.end())) {
            parts << QStringLiteral("%1 %2").arg(
                QString::fromStdString(chart.Series(value.series).DisplayName()),
                SevenDigits(value.y));
        }
    }
    // The differences are not filtered by `series`; each one is spoken.
    for (const TReadoutDelta& delta : readout.deltas) {
        parts << QStringLiteral("%1 %2").arg(QString::fromStdString(delta.label),
                                             SevenDigits(delta.value));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace chart
