// SPDX-License-Identifier: MIT
// Serves the chart's nodes to a table view, cell by cell as they are shown.
#include "study_windows/node_table_model.h"

#include "chart/model/differences.h"
#include "chart/model/number_text.h"
#include "chart/render/locale_number.h"
#include "core/chart1.h"
#include "core/solve_command.h"
#include "runtime/fpu.h"
#include "solver/euler.h"
#include "solver/model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace study_windows {

namespace {

// Answers a table view's questions about rows, cells and headers from one of two sources: the
// chart's own series, or extended values kept from a run that the model makes itself. Refresh
// reads the row count and direction from the chart and, when run texts are set, has RunNodes fill
// the node vectors and cuts the rows to the nodes that both hold. data then asks ExtendedValue or
// Value, and RowNearest goes the other way, from an X to a row. The row count is cached while the
// chart is held by reference, so a change of the chart or a call of SetRun needs a Refresh before
// the table is read again.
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
    // With a single node, or with all X equal, max and min coincide and the run counts as
    // ascending. A run from 1 down to 0 has first = 1 = max and min = 0, so it is descending.
    return first && !s.XRange().Empty() && *first == s.XRange().max && *first != s.XRange().min;
}

// The table's node report: x, y1 and y2 of every node, as EulerSolve reports them.
struct TNodeReport {
    // References to the model's own vectors: the nodes reported before a fault are still there
    // after EulerSolve has thrown.
    std::vector<long double>& x;
    std::vector<long double>& y1;
    std::vector<long double>& y2;
    template <class Chart>
    void operator()(const solver::TVector& y, std::uint16_t /*m*/, Chart& /*chart*/,
                    long double at) {
        x.push_back(at);
        y1.push_back(y[1]);
        y2.push_back(y[2]);
    }
};

} // namespace

std::string ExtendedText(long double v) {
    // NaN compares unequal to itself, so the read-back test below could never succeed for it;
    // values that are not finite leave here.
    if (!std::isfinite(v)) {
        return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
    }
    // The fewest significant digits that read back as v: 21 always do. With at most 21 digits
    // and an exponent of four, the text takes some 30 characters of the buffer.
    char buffer[64];
    // False when the text failed or was cut short, so that a truncated number is never compared or
    // returned.
    const auto print = [&buffer, v](int digits) {
        const int written = std::snprintf(buffer, sizeof buffer, "%.*Lg", digits, v);
        return written > 0 && static_cast<std::size_t>(written) < sizeof buffer;
    };
    // Bisection for the smallest digit count that passes: a pass at mid lowers hi to it, a failure
    // lifts lo above it. For 0.1L the counts tried are 11, 6, 3, 2 and 1, all pass, and the text
    // is "0.1".
    int lo = 1, hi = 21;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (print(mid) && std::strtold(buffer, nullptr) == v) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    // Printed again because the buffer holds the last count tried, which may be a failed one just
    // below lo.
    return print(lo) ? std::string(buffer) : std::string();
}

TNodeTableModel::TNodeTableModel(const chart::TChart& chart, QObject* parent)
    : QAbstractTableModel(parent), chart_(chart), rows_(RowsOf(chart)),
      descending_(Descending(chart)) {}

int TNodeTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children: the model is a flat table.
    return parent.isValid() ? 0 : rows_;
}

int TNodeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

void TNodeTableModel::RunNodes() {
    x_.clear();
    y1_.clear();
    y2_.clear();
    // Emptied first, so that texts that fail to convert leave no node count from an earlier run.
    runCount_.reset();
    const std::array<std::string, 4>& texts = run_->texts;
    try {
        const core::TRunValues v = core::ConvertRunTexts(
            [&texts](int k) { return texts[static_cast<std::size_t>(k - 1)]; }, run_->separator);
        // Comes before runCount_ is set: an m refused here leaves the count empty, as a text that
        // is no number does.
        solver::CheckEquationCount(v.m);
        runCount_ = v.n;
        // n steps have n + 1 nodes: n = 65535 gives 65536, one more than the type of n can hold,
        // hence the wider type.
        const std::size_t nodes = static_cast<std::size_t>(v.n) + 1;
        x_.reserve(nodes);
        y1_.reserve(nodes);
        y2_.reserve(nodes);
        rt::fpu::ClearFlags();
        solver::TVector y, f;
        solver::SetInitialState(y, v.a);
        TNodeReport report{x_, y1_, y2_};
        // No chart is passed; the nodes reach the model through the report alone.
        solver::EulerSolve(y, f, v.m, v.a, v.b, v.n, nullptr, report);
    } catch (const rt::Exception&) {
        // The run's own error, which the click has shown: the nodes up to it stay.
    }
    // Reached after a caught fault as well, so that the flags it raised do not linger into later
    // checked arithmetic.
    rt::fpu::ClearFlags();
}

void TNodeTableModel::Refresh() {
    beginResetModel();
    rows_ = RowsOf(chart_);
    descending_ = Descending(chart_);
    if (run_) {
        try {
            RunNodes();
        } catch (...) {
            // For what RunNodes does not catch, such as a failed allocation: the model is left
            // with no rows and the reset is ended before the exception goes on, or the views would
            // stay in the middle of a reset.
            x_.clear();
            y1_.clear();
            y2_.clear();
            rows_ = 0;
            endResetModel();
            throw;
        }
        // Where the chart has 101 nodes and the run stopped after 60, 60 rows remain; a row below
        // rows_ then has an entry in the three vectors.
        rows_ = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(rows_), x_.size()));
    }
    endResetModel();
}

std::optional<long double> TNodeTableModel::ExtendedValue(int row, int column) const {
    // Value and ExtendedValue call each other, but on opposite states of run_, so the calls cannot
    // go round in a circle.
    if (!run_) {
        const std::optional<double> v = Value(row, column);
        return v ? std::optional<long double>(*v) : std::nullopt;
    }
    // The second bound matters between SetRun and Refresh, when rows_ still counts the chart's
    // nodes and the vectors may be shorter.
    if (row < 0 || row >= rows_ || static_cast<std::size_t>(row) >= x_.size()) {
        return std::nullopt;
    }
    const auto i = static_cast<std::size_t>(row);
    const long double x = x_[i];
    std::optional<long double> out;
    try {
        switch (column) {
        case K:
            out = static_cast<long double>(row);
            break;
        case X:
            out = x;
            break;
        case Y1:
            out = y1_[i];
            break;
        case Y2:
            out = y2_[i];
            break;
        case TwoX:
            out = solver::ExactY1(x);
            break;
        case ExpX:
            out = solver::ExactY2(x);
            break;
        case Delta1:
            // Subtracts the extended values themselves; a difference of the rounded doubles would
            // lose the digits that this mode is there to show.
            out = rt::fpu::Sub(y1_[i], solver::ExactY1(x));
            break;
        case Delta2:
            out = rt::fpu::Sub(y2_[i], solver::ExactY2(x));
            break;
        default:
            break;
        }
    } catch (const rt::Exception&) {
        // A fault in computing one cell empties that cell and leaves its neighbours readable.
        out.reset();
    }
    rt::fpu::ClearFlags();
    return out;
}

std::size_t TNodeTableModel::Position(int row) const {
    const auto r = static_cast<std::size_t>(row);
    // The positions of a descending run count against its rows: with 5 rows, row 0 is position 4
    // and row 4 is position 0.
    return descending_ ? static_cast<std::size_t>(rows_) - 1 - r : r;
}

std::optional<double> TNodeTableModel::Value(int row, int column) const {
    if (run_) {
        const std::optional<long double> v = ExtendedValue(row, column);
        return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
    }
    // Checks the chart as it is now, since it may have lost points or series after rows_ was
    // counted.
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
        // The columns follow the order of the series: Y2, TwoX and ExpX less Y1 give the series
        // indexes 1, 2 and 3.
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
    // k is the row itself and needs no lookup; QString::number keeps it a plain integer.
    if (index.column() == K) {
        return index.row() < rows_ ? QString::number(index.row()) : QString();
    }
    if (run_) {
        const std::optional<long double> v = ExtendedValue(index.row(), index.column());
        return v ? chart::Localised(ExtendedText(*v)) : QString();
    }
    const std::optional<double> v = Value(index.row(), index.column());
    if (!v) {
        return QString();
    }
    return chart::Localised(chart::ShortestText(*v));
}

QVariant TNodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Indexed by the column number, so the names must keep the order of TColumn up to Delta1; the
    // two columns after them take their labels from the differences' own list.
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
    if (run_) {
        // The rows in the run's order: the first of two at the same distance.
        int best = 0;
        // The node is narrowed to a double as the x asked for was, so an X typed as a node's
        // double has distance 0. The subtraction is done in long double.
        long double bestDistance =
            std::fabs(static_cast<long double>(static_cast<double>(x_[0])) - x);
        for (int r = 1; r < rows_; ++r) {
            const long double d = std::fabs(
                static_cast<long double>(static_cast<double>(x_[static_cast<std::size_t>(r)])) - x);
            // Strictly less, so the earlier row keeps a tie.
            if (d < bestDistance) {
                best = r;
                bestDistance = d;
            }
        }
        return best;
    }
    const chart::TLineSeries& s = chart_.Series(0);
    const auto distance = [&](std::size_t i) {
        return std::fabs(static_cast<long double>(s.XValue(i)) - x);
    };
    // Rows and positions in the order of the run: the first of two rows at the same distance
    // is the smaller X of an ascending run and the larger of a descending one.
    std::size_t best = 0;
    if (s.Sorted()) {
        // Held to the last row for an x beyond the largest X; the nearest node is then this
        // position or the one before it.
        const std::size_t at = std::min(s.LowerBound(x), static_cast<std::size_t>(rows_) - 1);
        best = at;
        // With X at 0, 0.5 and 1 and x = 0.25, at is 1 and both distances are equal. An ascending
        // run steps back to position 0; a descending one stays at 0.5, which it reached before 0.
        if (at > 0 &&
            (descending_ ? distance(at - 1) < distance(at) : !(distance(at) < distance(at - 1)))) {
            best = at - 1;
            // The first of equal X.
            while (best > 0 && s.XValue(best - 1) == s.XValue(best)) {
                --best;
            }
        }
    } else {
        // Without sorted X there is no neighbour to rely on, so the rows are searched one by one.
        for (std::size_t i = 1; i < static_cast<std::size_t>(rows_); ++i) {
            if (distance(i) < distance(best)) {
                best = i;
            }
        }
    }
    // The inverse of Position: the same reflection turns a position back into a row.
    const std::size_t row = descending_ ? static_cast<std::size_t>(rows_) - 1 - best : best;
    return static_cast<int>(row);
}

} // namespace study_windows
