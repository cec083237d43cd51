// SPDX-License-Identifier: MIT
// The chart's context menu: its entries and the entry that the user picks.
//
// The menu is built from what the view shows now (TMenuState) and knows nothing of the view;
// the view says what to show and acts on the answer.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

class QMenu;

namespace chart {

// The entries of the context menu, in their order; each entry's action carries its value as
// the action's data. The PNG entries stand in a submenu, as do the series' entries
// (ShowSeries plus the series' position). The entries that the view's owner adds come last
// (OwnerEntry plus their position among them).
enum TMenuEntry : int {
    CopyPicture,
    SavePng,
    SavePng2x,
    SavePng4x,
    SaveSvg,
    SavePdf,
    SaveData,
    ShowErrors,
    LogarithmicY,
    Grid,
    KeepRuns,
    ResetZoom,
    TextSizeNormal, // the "Text size" submenu's three entries, in TTextSize's order
    TextSizeLarge,
    TextSizeLarger,
    ShowSeries = 100,
    OwnerEntry = 200,
    CompareMethods = 300
};

// A series of the picture as the menu lists it: its name, and whether the picture shows it.
struct TMenuSeries {
    QString text;
    bool shown = true;
};

// What the menu shows: the ticks of the checked entries, the sizes of the PNG entries, and
// whether "Reset zoom" can be chosen.
struct TMenuState {
    QSize pictureSize;      // the picture's size in pixels at a scale of 1
    bool errorView = false; // "Show errors" ticked
    bool logarithmicY = false;
    bool grid = false;
    bool keepRuns = false;           // "Keep earlier runs" ticked
    bool zoomed = false;             // "Reset zoom" enabled
    std::vector<TMenuSeries> series; // the series of the picture, in order
    // The texts of the entries of the view's owner, in order.
    std::vector<QString> ownerEntries;
    // The text size ticked: 0 normal, 1 large, 2 larger.
    int textSize = 0;
    // For each of them, its tick where it is checkable (by position; missing: not checkable).
    std::vector<std::optional<bool>> ownerChecks;
    // "Show errors" and "Keep earlier runs" are offered: the chart holds runs of the solver.
    bool runEntries = true;
    // "Compare methods": whether the menu has it (the view's owner computes the runs), and
    // whether it is ticked.
    bool canCompareMethods = false;
    bool compareMethods = false;
};

// Fills an empty menu with the entries, and names it and its submenus ("ChartMenu",
// "PngMenu", "SeriesMenu", "TextSizeMenu"). The first nine series are numbered, with the digit as
// their key. "Compare methods", where the menu has it, comes last.
void BuildChartMenu(QMenu& menu, const TMenuState& state);

// Opens the menu at a point on the screen and waits for the user: the entry chosen, or
// nothing when the menu closes without a choice.
std::optional<TMenuEntry> ChooseMenuEntry(const TMenuState& state, QPoint screenAt);

} // namespace chart
