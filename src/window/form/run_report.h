// SPDX-License-Identifier: MIT
// What a screen reader hears after a run of Button1: the points drawn, or that an error ended it.
#pragma once

#include "chart/model/series.h"

#include <QString>

class QWidget;

namespace chart {
class TAnnouncer;
}

namespace window {

// The report of run number `run` (1 the first of this start): whether it came to its end or an
// error stopped it (the error box then says which), and what Series1 and Series2 hold now
// ("Run 1 done. Series1: 501 points, X from 1 to 4, Y from 2 to 8.030; Series2: ...").
QString RunReport(int run, bool failed, const chart::TLineSeries& series1,
                  const chart::TLineSeries& series2);

// The control that a screen reader presents now, to be given the report: the one that has the
// focus when it is in the form's window (the run may have been started without moving it,
// by a screen reader's press action on Button1, say), else `fallback`.
QWidget& ReportControl(const QWidget& form, QWidget& fallback);

// Gives the report to `control` as its accessible description, and speaks it by `announcer`:
// Orca speaks the notification as it appears; a reader that follows descriptions hears the
// new description of the focused control (and presents it again on a name change event,
// which follows). Each report differs from the one before by its number.
// Never throws: it runs while an error leaves the run.
void AnnounceRun(QWidget& control, chart::TAnnouncer& announcer, int run, bool failed,
                 const chart::TLineSeries& series1, const chart::TLineSeries& series2) noexcept;

} // namespace window
