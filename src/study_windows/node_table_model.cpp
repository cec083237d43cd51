// SPDX-License-Identifier: MIT
// Serves the chart's nodes to a table view, cell by cell as they are shown.
#include "study_windows/node_table_model.h"

#include "chart/model/differences.h"
#include "chart/model/number_text.h"
#include "chart/render/locale_number.h"
#include "core/chart1.h"

#include <climits>
#include <cmath>

namespace study_windows {

namespace {

int RowsOf(const chart::TChart& chart) {
    if (chart.SeriesCount() == 0) {
        return 0;
    }
    return static_cast<int>(std::min<std::size_t>(chart.Series(0).Count(), INT_MAX));
}

// Whether the run went from the largest X down: Series1's first point is its largest X and not
// its smallest.
bool Descending(const chart::TChart& chart) {
    if (chart.SeriesCount() == 0) {
        return false;
    }
    const chart::TLineSeries& s = chart.Series(0);
    const std::optional<double> first = s.FirstAddedX();
    return first && !s.XRange().Empty() && *first == s.XRange().max && *first != s.XRange().min;
}

} // namespace

TNodeTableModel::TNodeTableModel(const chart::TChart& chart, QObject* parent)
    : QAbstractTableModel(parent), chart_(chart), rows_(RowsOf(chart)),
      descending_(Descending(chart)) {}

int TNodeTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TNodeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

void TNodeTableModel::Refresh() {
    beginResetModel();
    rows_ = RowsOf(chart_);
    descending_ = Descending(chart_);
    endResetModel();
}

std::size_t TNodeTableModel::Position(int row) const {
    const auto r = static_cast<std::size_t>(row);
    return descending_ ? static_cast<std::size_t>(rows_) - 1 - r : r;
}

std::optional<double> TNodeTableModel::Value(int row, int column) const {
    if (row < 0 || row >= rows_ || chart_.SeriesCount() < 4 ||
        static_cast<std::size_t>(row) >= chart_.Series(0).Count()) {
        return std::nullopt;
    }
    const std::size_t i = Position(row);
    const double x = chart_.Series(0).XValue(i);
    // Each column from its own series at the row's X: a run that ended at a fault may have
    // given Series1 a node that the others have not.
    const auto newestAt = [&](std::size_t series) -> std::optional<double> {
        chart::TPoint p;
        return chart_.Series(series).LastAt(x, p) ? std::optional(p.y) : std::nullopt;
    };
    const std::vector<chart::TReadoutDifference>& differences = core::Chart1Differences();
    switch (column) {
    case K:
        return static_cast<double>(row);
    case X:
        return x;
    case Y1:
        return chart_.Series(0).YValue(i);
    case Y2:
    case TwoX:
    case ExpX:
        return newestAt(static_cast<std::size_t>(column - Y1));
    case Delta1:
    case Delta2:
        return chart::DifferenceAt(chart_, differences[static_cast<std::size_t>(column - Delta1)],
                                   x);
    default:
        return std::nullopt;
    }
}

QVariant TNodeTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole &&
                             role != Qt::ToolTipRole && role != Qt::TextAlignmentRole)) {
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    const std::optional<double> v = Value(index.row(), index.column());
    if (!v) {
        return QString();
    }
    if (index.column() == K) {
        return QString::number(index.row());
    }
    return chart::Localised(chart::ShortestText(*v));
}

QVariant TNodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const char* const kNames[Delta1] = {"k", "x", "y1", "y2", "2x", "e^x"};
    if (section >= 0 && section < Delta1) {
        return QString::fromUtf8(kNames[section]);
    }
    const std::vector<chart::TReadoutDifference>& differences = core::Chart1Differences();
    return section >= Delta1 && section < kColumns
               ? QString::fromStdString(
                     differences[static_cast<std::size_t>(section - Delta1)].label)
               : QVariant();
}

std::optional<int> TNodeTableModel::RowNearest(double x) const {
    if (rows_ == 0 || std::isnan(x)) {
        return std::nullopt;
    }
    const chart::TLineSeries& s = chart_.Series(0);
    const auto distance = [&](std::size_t i) {
        return std::fabs(static_cast<long double>(s.XValue(i)) - x);
    };
    // Rows and positions in the order of the run: the first of two rows at the same distance
    // is the smaller X of an ascending run and the larger of a descending one.
    std::size_t best = 0;
    if (s.Sorted()) {
        const std::size_t at = std::min(s.LowerBound(x), static_cast<std::size_t>(rows_) - 1);
        best = at;
        if (at > 0 &&
            (descending_ ? distance(at - 1) < distance(at) : !(distance(at) < distance(at - 1)))) {
            best = at - 1;
            // The first of equal X.
            while (best > 0 && s.XValue(best - 1) == s.XValue(best)) {
                --best;
            }
        }
    } else {
        for (std::size_t i = 1; i < static_cast<std::size_t>(rows_); ++i) {
            if (distance(i) < distance(best)) {
                best = i;
            }
        }
    }
    const std::size_t row = descending_ ? static_cast<std::size_t>(rows_) - 1 - best : best;
    return static_cast<int>(row);
}

} // namespace study_windows
