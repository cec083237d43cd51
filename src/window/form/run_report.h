// SPDX-License-Identifier: MIT
// What a screen reader hears after a run of Button1: the points drawn, or that an error ended it.
#pragma once

#include "chart/model/series.h"

#include <QString>

class QWidget;

namespace window {

// The report of run number `run` (1 the first of this start): whether it came to its end or an
// error stopped it (the error box then says which), and what Series1 and Series2 hold now
// ("Run 1 done. Series1: 501 points, X from 1 to 4, Y from 2 to 8.030; Series2: ...").
QString RunReport(int run, bool failed, const chart::TLineSeries& series1,
                  const chart::TLineSeries& series2);

// Gives the report to the control that started the run as its accessible description: the
// control has the focus after a key or a click, and a screen reader speaks the new
// description of the focused control (and presents it again on a name change event, which
// follows). Each report differs from the one before by its number.
// Never throws: it runs while an error leaves the run.
void AnnounceRun(QWidget& control, int run, bool failed, const chart::TLineSeries& series1,
                 const chart::TLineSeries& series2) noexcept;

} // namespace window
