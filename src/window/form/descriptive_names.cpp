// SPDX-License-Identifier: MIT
// Chart1's names for a report and their setting.
#include "window/form/descriptive_names.h"

#include "chart/render/locale_number.h"

#include <QCoreApplication>
#include <QSettings>

namespace window {

namespace {

// Must equal the context written out in each QT_TRANSLATE_NOOP below: the translation tools file
// the texts under that literal, and a lookup under another context returns the untranslated text.
const char* const kContext = "window::DescriptiveNames";
const char* const kKey = "chart/descriptiveNames";

QString Tr(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

} // namespace

// Each part is added only when its value is set, so n = 500 without a step gives "Euler, n = 500".
QString RunTitle(const TRunNames& run) {
    QString title = Tr(QT_TRANSLATE_NOOP("window::DescriptiveNames", "Euler"));
    if (run.n) {
        title += QStringLiteral(", n = %1").arg(*run.n);
    }
    if (run.h) {
        title += QStringLiteral(", h = %1").arg(chart::SevenDigits(*run.h));
    }
    return title;
}

void ApplyChartNames(chart::TChart& chart, bool descriptive, const TRunNames& run) {
    if (!descriptive) {
        chart.Title.Text = {"TChart"};
        for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
            // Clears every series, also those past the four that get names below.
            chart.Series(i).Title.clear();
        }
        chart.BottomAxisTitle.Caption.clear();
        chart.LeftAxisTitle.Caption.clear();
        return;
    }
    chart.Title.Text = {RunTitle(run).toStdString()};
    const QString names[] = {Tr(QT_TRANSLATE_NOOP("window::DescriptiveNames", "y1 (Euler)")),
                             Tr(QT_TRANSLATE_NOOP("window::DescriptiveNames", "y2 (Euler)")),
                             Tr(QT_TRANSLATE_NOOP("window::DescriptiveNames", "2x (exact)")),
                             Tr(QT_TRANSLATE_NOOP("window::DescriptiveNames", "e^x (exact)"))};
    // The names go by index, so the series must stand in this order. The double bound allows a
    // chart with fewer than four series, and further ones keep their titles.
    for (std::size_t i = 0; i < chart.SeriesCount() && i < 4; ++i) {
        chart.Series(i).Title = names[i].toStdString();
    }
    chart.BottomAxisTitle.Caption = "x";
    chart.LeftAxisTitle.Caption = "y";
}

bool StoredDescriptiveNames() {
    // A default QSettings finds its store by the application's organization and name, so these
    // must be set before the first call.
    return QSettings().value(QString::fromLatin1(kKey), false).toBool();
}

void StoreDescriptiveNames(bool on) {
    QSettings settings;
    settings.setValue(QString::fromLatin1(kKey), on);
}

} // namespace window
