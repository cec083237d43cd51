// SPDX-License-Identifier: MIT
// Serves the chart's nodes to a table view, cell by cell as they are shown.
#include "study_windows/node_table_model.h"

#include "chart/model/number_text.h"
#include "chart/render/locale_number.h"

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

} // namespace

TNodeTableModel::TNodeTableModel(const chart::TChart& chart, QObject* parent)
    : QAbstractTableModel(parent), chart_(chart), rows_(RowsOf(chart)) {}

int TNodeTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TNodeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

void TNodeTableModel::Refresh() {
    beginResetModel();
    rows_ = RowsOf(chart_);
    endResetModel();
}

std::optional<double> TNodeTableModel::Value(int row, int column) const {
    if (row < 0 || row >= rows_ || chart_.SeriesCount() < 4 ||
        static_cast<std::size_t>(row) >= chart_.Series(0).Count()) {
        return std::nullopt;
    }
    const auto i = static_cast<std::size_t>(row);
    const double x = chart_.Series(0).XValue(i);
    const auto y2 = [&]() -> std::optional<double> {
        const chart::TLineSeries& s = chart_.Series(1);
        return i < s.Count() ? std::optional(s.YValue(i)) : std::nullopt;
    };
    const auto newestAt = [&](std::size_t series) -> std::optional<double> {
        chart::TPoint p;
        return chart_.Series(series).LastAt(x, p) ? std::optional(p.y) : std::nullopt;
    };
    const auto less = [](std::optional<double> a, std::optional<double> b) {
        return a && b ? std::optional(*a - *b) : std::nullopt;
    };
    switch (column) {
    case K:
        return static_cast<double>(row);
    case X:
        return x;
    case Y1:
        return chart_.Series(0).YValue(i);
    case Y2:
        return y2();
    case TwoX:
        return newestAt(2);
    case ExpX:
        return newestAt(3);
    case Delta1:
        return less(chart_.Series(0).YValue(i), newestAt(2));
    case Delta2:
        return less(y2(), newestAt(3));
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
    static const char* const kNames[kColumns] = {"k",  "x",   "y1",           "y2",
                                                 "2x", "e^x", "y1 \u2212 2x", "y2 \u2212 e^x"};
    return section >= 0 && section < kColumns ? QString::fromUtf8(kNames[section]) : QVariant();
}

std::optional<int> TNodeTableModel::RowNearest(double x) const {
    if (rows_ == 0 || std::isnan(x)) {
        return std::nullopt;
    }
    const chart::TLineSeries& s = chart_.Series(0);
    const auto distance = [&](std::size_t i) {
        return std::fabs(static_cast<long double>(s.XValue(i)) - x);
    };
    std::size_t best = 0;
    if (s.Sorted()) {
        const std::size_t at = std::min(s.LowerBound(x), static_cast<std::size_t>(rows_) - 1);
        best = at;
        if (at > 0 && !(distance(at) < distance(at - 1))) {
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
    return static_cast<int>(best);
}

} // namespace study_windows
