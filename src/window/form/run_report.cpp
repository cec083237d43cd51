// SPDX-License-Identifier: MIT
// The report of a run for screen readers.
#include "window/form/run_report.h"

#include "chart/render/chart_description.h"
#include "chart/widget/announcer.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

namespace window {

QString RunReport(int run, bool failed, const chart::TLineSeries& series1,
                  const chart::TLineSeries& series2) {
    const QString points = chart::DescribeSeries(series1) + QStringLiteral("; ") +
                           chart::DescribeSeries(series2) + u'.';
    return (failed
                ? QCoreApplication::translate("window::RunReport", "Run %1 ended with an error. %2")
                : QCoreApplication::translate("window::RunReport", "Run %1 done. %2"))
        .arg(run)
        .arg(points);
}

QWidget& ReportControl(const QWidget& form, QWidget& fallback) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == &form || form.isAncestorOf(focus)) ? *focus : fallback;
}

void AnnounceRun(QWidget& control, chart::TAnnouncer& announcer, int run, bool failed,
                 const chart::TLineSeries& series1, const chart::TLineSeries& series2) noexcept {
    try {
        const QString report = RunReport(run, failed, series1, series2);
        announcer.announce(report);
        // Qt sends the change to the accessibility bus as it is made.
        control.setAccessibleDescription(report);
        // Qt 6.4 sends the object, not the new text, with that change, which a screen reader
        // may not speak; a change of the name of the focused control (which stays as it is)
        // makes it present the control again, its new description included.
        QAccessibleEvent again(&control, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&again);
    } catch (...) {
        // Out of memory: the error box says what matters.
    }
}

} // namespace window
