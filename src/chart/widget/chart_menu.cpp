// SPDX-License-Identifier: MIT
// Builds the chart's context menu from its state and returns the entry chosen.
#include "chart/widget/chart_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

namespace chart {

namespace {

// Builds the context menu from a snapshot of the view's state and reports which entry was picked.
// Each action carries its entry's number as data, and ChooseMenuEntry reads that number back after
// the menu closes. Nothing is changed here: the ticks come from the state, and acting on the
// answer is left to the caller.
QAction* Add(QMenu& to, const QString& text, int entry) {
    QAction* action = to.addAction(text);
    action->setData(entry);
    return action;
}

// The tick shows the state at the time of building. Qt flips it on a click, but the caller gets
// the entry's number, not the new tick.
QAction* Check(QMenu& to, const QString& text, int entry, bool checked) {
    QAction* action = Add(to, text, entry);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// "Save picture as PNG" at a scale: the picture's size in pixels beside it.
QString PngEntry(int scale, QSize size) {
    // Each arg() fills the lowest marker left. A picture of 400 by 250 at scale 2 reads "2× (800 ×
    // 500 pixels)…".
    return QCoreApplication::translate("chart", "%1\u00d7 (%2 \u00d7 %3 pixels)\u2026")
        .arg(scale)
        .arg(size.width() * scale)
        .arg(size.height() * scale);
}

} // namespace

void BuildChartMenu(QMenu& menu, const TMenuState& state) {
    menu.setObjectName(QStringLiteral("ChartMenu"));
    Add(menu, QCoreApplication::translate("chart", "&Copy picture"), CopyPicture);
    QMenu* png = menu.addMenu(QCoreApplication::translate("chart", "Save picture as &PNG"));
    png->setObjectName(QStringLiteral("PngMenu"));
    Add(*png, PngEntry(1, state.pictureSize), SavePng);
    Add(*png, PngEntry(2, state.pictureSize), SavePng2x);
    Add(*png, PngEntry(4, state.pictureSize), SavePng4x);
    Add(menu, QCoreApplication::translate("chart", "Save picture as &SVG\u2026"), SaveSvg);
    Add(menu, QCoreApplication::translate("chart", "Save picture as PD&F\u2026"), SavePdf);
    Add(menu, QCoreApplication::translate("chart", "Save &data as CSV\u2026"), SaveData);
    menu.addSeparator();
    if (state.runEntries) {
        Check(menu, QCoreApplication::translate("chart", "Show &errors"), ShowErrors,
              state.errorView);
    }
    Check(menu, QCoreApplication::translate("chart", "&Logarithmic Y axis"), LogarithmicY,
          state.logarithmicY);
    Check(menu, QCoreApplication::translate("chart", "&Grid"), Grid, state.grid);
    if (state.runEntries) {
        Check(menu, QCoreApplication::translate("chart", "&Keep earlier runs"), KeepRuns,
              state.keepRuns);
    }
    QMenu* series = menu.addMenu(QCoreApplication::translate("chart", "Sho&w series"));
    series->setObjectName(QStringLiteral("SeriesMenu"));
    for (std::size_t i = 0; i < state.series.size(); ++i) {
        const TMenuSeries& s = state.series[i];
        // The number goes in before the name, so a "%1" within a series' name stays as it is. The
        // first series reads "&1 name"; from the tenth on there is no digit, as one key could not
        // pick it.
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(s.text) : s.text;
        // The third series, at position 2, carries 102.
        Check(*series, text, ShowSeries + static_cast<int>(i), s.shown);
    }
    menu.addSeparator();
    Add(menu, QCoreApplication::translate("chart", "&Reset zoom"), ResetZoom)
        ->setEnabled(state.zoomed);
    QMenu* text = menu.addMenu(QCoreApplication::translate("chart", "Text si&ze"));
    text->setObjectName(QStringLiteral("TextSizeMenu"));
    // An action group is exclusive unless told otherwise, so one size is ticked at a time. The
    // submenu is its parent and deletes it.
    auto* sizes = new QActionGroup(text);
    const QString sizeTexts[3] = {QCoreApplication::translate("chart", "&Normal"),
                                  QCoreApplication::translate("chart", "&Large (1.5\u00d7)"),
                                  QCoreApplication::translate("chart", "L&arger (2\u00d7)")};
    for (int i = 0; i < 3; ++i) {
        // The loop relies on the three size entries having consecutive values in the order of
        // textSize: 1 ticks TextSizeLarge.
        sizes->addAction(Check(*text, sizeTexts[i], TextSizeNormal + i, state.textSize == i));
    }
    if (!state.ownerEntries.empty()) {
        menu.addSeparator();
        for (std::size_t i = 0; i < state.ownerEntries.size(); ++i) {
            const int entry = OwnerEntry + static_cast<int>(i);
            // Two questions are asked here: whether the entry has a tick at all, and then whether
            // it is set. A stored false gives a checkable entry without its tick; a missing value
            // gives a plain entry.
            if (i < state.ownerChecks.size() && state.ownerChecks[i]) {
                Check(menu, state.ownerEntries[i], entry, *state.ownerChecks[i]);
            } else {
                Add(menu, state.ownerEntries[i], entry);
            }
        }
    }
    if (state.canCompareMethods) {
        menu.addSeparator();
        Check(menu, QCoreApplication::translate("chart", "Compare &methods"), CompareMethods,
              state.compareMethods);
    }
}

std::optional<TMenuEntry> ChooseMenuEntry(const TMenuState& state, QPoint screenAt) {
    QMenu menu;
    BuildChartMenu(menu, state);
    // exec() runs its own event loop until the menu closes, so other events are handled meanwhile.
    // The action belongs to the local menu, and its number must be read before this function
    // returns.
    const QAction* chosen = menu.exec(screenAt);
    if (!chosen) {
        return std::nullopt;
    }
    return static_cast<TMenuEntry>(chosen->data().toInt());
}

} // namespace chart
