// SPDX-License-Identifier: MIT
// The nodes of the run shown as a table model: a row a node, without a widget per row.
//
// Columns k, x, y1, y2, 2x, e^x, y1 − 2x, y2 − e^x from the doubles that the chart holds and
// the readout shows: row k is the point at position k of Series1, so the nodes come in the
// order of the run (k = 0 at a, also when a > b); y2, 2x and e^x are the newest points at that
// X of Series2, Series3 and Series4, and the differences those of core::Chart1Differences at
// that X, as the readout finds them. A cell that has no point stays empty. The values are read
// when asked for; Refresh tells the views that the chart has changed.
//
// Given the texts of the run shown (SetRun), the table shows that run in its own precision
// instead: Refresh makes the run of the same texts through EulerSolve with a report of the
// table's own (the chart is not touched) and keeps x, y1 and y2 of every node as extended
// values; 2x, e^x and the differences are computed from them in extended precision, each
// operation checked (a cell whose operation faults stays empty). The rows are the nodes that
// both the run and Series1 have, so that a run that the chart's narrowing ended has the
// chart's rows. The cells then show the shortest decimal that reads back as the same extended
// value (at most 21 significant digits).
#pragma once

#include "chart/model/series.h"

#include <QAbstractTableModel>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace study_windows {

// The shortest decimal (with '.' and '-') that reads back as v, at most 21 significant digits;
// "inf", "-inf" and "nan" for the values that are no numbers.
std::string ExtendedText(long double v);

class TNodeTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { K, X, Y1, Y2, TwoX, ExpX, Delta1, Delta2, kColumns };

    explicit TNodeTableModel(const chart::TChart& chart, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The number as the locale writes it (the shortest text that reads back as the double),
    // for display and for screen readers; k as an integer.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The double of a cell, or nothing where the cell is empty.
    std::optional<double> Value(int row, int column) const;
    // The extended value of a cell (of the table's own run; else the double), or nothing.
    std::optional<long double> ExtendedValue(int row, int column) const;

    // The texts of a click (Edit1 to Edit4) and their decimal separator.
    struct TRunTexts {
        std::array<std::string, 4> texts;
        char32_t separator = U'.';
    };
    // The run shown is that of these texts (nothing: read the chart's doubles); the rows are
    // read again at the next Refresh.
    void SetRun(std::optional<TRunTexts> run) { run_ = std::move(run); }
    // The node count of the table's own run, once made.
    std::optional<std::uint16_t> RunCount() const { return runCount_; }
    // The row of the node nearest to x (the first of two at the same distance), or nothing
    // without nodes.
    std::optional<int> RowNearest(double x) const;

    // The chart has changed: the rows are read again.
    void Refresh();

private:
    // The position in Series1 of a row.
    std::size_t Position(int row) const;

    // The table's own run of run_: x, y1 and y2 of every node reported.
    void RunNodes();

    const chart::TChart& chart_;
    std::optional<TRunTexts> run_;
    std::optional<std::uint16_t> runCount_;
    std::vector<long double> x_, y1_, y2_;
    int rows_ = 0;
    bool descending_ = false; // the run went from its largest X down
};

} // namespace study_windows
