// SPDX-License-Identifier: MIT
// The nodes of the run shown as a table model: a row a node, without a widget per row.
//
// Columns k, x, y1, y2, 2x, e^x, y1 − 2x, y2 − e^x from the doubles that the chart holds and
// the readout shows: row k is the point at position k of Series1, so the nodes come in the
// order of the run (k = 0 at a, also when a > b); y2, 2x and e^x are the newest points at that
// X of Series2, Series3 and Series4, and the differences those of core::Chart1Differences at
// that X, as the readout finds them. A cell that has no point stays empty. The values are read
// when asked for; Refresh tells the views that the chart has changed.
#pragma once

#include "chart/model/series.h"

#include <QAbstractTableModel>
#include <optional>

namespace study_windows {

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
    // The row of the node nearest to x (the first of two at the same distance), or nothing
    // without nodes.
    std::optional<int> RowNearest(double x) const;

    // The chart has changed: the rows are read again.
    void Refresh();

private:
    // The position in Series1 of a row.
    std::size_t Position(int row) const;

    const chart::TChart& chart_;
    int rows_ = 0;
    bool descending_ = false; // the run went from its largest X down
};

} // namespace study_windows
