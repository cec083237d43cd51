// SPDX-License-Identifier: MIT
// The table of nodes: its rows and cells from the chart's doubles, copy, reaching an X, and
// following a new run.
#include "chart/model/number_text.h"
#include "study_windows/node_table_model.h"
#include "study_windows/node_table_window.h"
#include "study_windows/table_copy.h"
#include "view_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

using study_windows::TNodeTableModel;

class NodeTableTest : public testing::Test {
protected:
    void SetUp() override {
        rt::fpu::Initialise();
        QLocale::setDefault(QLocale::c());
        core::CreateChart1(chart);
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    QString Cell(int row, int column) const {
        return window.model()->index(row, column).data().toString();
    }

    chart::TChart chart;
    study_windows::TNodeTableWindow window{chart, [] { return U'.'; }};
};

TEST_F(NodeTableTest, RowsAndCellsAreTheChartsDoubles) {
    Solve(chart, 1, 4, 2, 500);
    window.refresh();
    TNodeTableModel& model = *window.model();
    ASSERT_EQ(model.rowCount(), 501);
    ASSERT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), "y1 \u2212 2x");
    // Node 0: the initial state at 1, no error.
    EXPECT_EQ(Cell(0, TNodeTableModel::K), "0");
    EXPECT_EQ(Cell(0, TNodeTableModel::X), "1");
    EXPECT_EQ(Cell(0, TNodeTableModel::Y1), "2");
    EXPECT_EQ(Cell(0, TNodeTableModel::TwoX), "2");
    EXPECT_EQ(Cell(0, TNodeTableModel::Delta1), "0");
    EXPECT_EQ(Cell(0, TNodeTableModel::Delta2), "0");
    for (const int row : {1, 250, 500}) {
        const auto i = static_cast<std::size_t>(row);
        const double x = chart.Series(0).XValue(i);
        EXPECT_EQ(*model.Value(row, TNodeTableModel::X), x);
        EXPECT_EQ(*model.Value(row, TNodeTableModel::Y2), chart.Series(1).YValue(i));
        const double y1 = chart.Series(0).YValue(i);
        const double twoX = chart.Series(2).YValue(chart.Series(2).LowerBound(x));
        EXPECT_EQ(*model.Value(row, TNodeTableModel::Delta1), y1 - twoX);
        EXPECT_EQ(Cell(row, TNodeTableModel::Y1), QString::fromStdString(chart::ShortestText(y1)));
        // What a screen reader reads is what the cell shows.
        EXPECT_EQ(model.index(row, TNodeTableModel::Y1).data(Qt::AccessibleTextRole).toString(),
                  Cell(row, TNodeTableModel::Y1));
    }
    EXPECT_EQ(Cell(500, TNodeTableModel::K), "500");
}

TEST_F(NodeTableTest, FollowsEachNewRun) {
    Solve(chart, 1, 4, 2, 10);
    window.refresh();
    EXPECT_EQ(window.model()->rowCount(), 11);
    Solve(chart, 1, 2, 2, 4);
    window.refresh();
    EXPECT_EQ(window.model()->rowCount(), 5);
    // The reference curves keep both runs; 2x at X = 2 is the newest point there.
    EXPECT_EQ(Cell(4, TNodeTableModel::X), "2");
    EXPECT_EQ(Cell(4, TNodeTableModel::TwoX), "4");
    // A run that ended at an overflow: Series1 has a point that Series2 has not.
    chart.Series(0).Clear();
    chart.Series(1).Clear();
    chart.Series(0).AddPoint(710, 1420, chart::clRed);
    window.refresh();
    ASSERT_EQ(window.model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, TNodeTableModel::Y2), "");
    EXPECT_EQ(Cell(0, TNodeTableModel::Delta2), "");
}

// Every cell of a row is read at the row's X from its own series, and k counts from a in the
// run's direction, also when a > b and when a fault left Series1 a node that Series2 has not.
TEST_F(NodeTableTest, EachCellIsItsSeriesAtTheRowsX) {
    struct TCase {
        long double a, b;
        std::uint16_t m, n;
        int rows;
    };
    const TCase cases[] = {
        {1, 4, 2, 6, 7},
        {4, 1, 2, 6, 7},
        // y2 of node 2 overflows a double after Series1 got its point at x = 0.
        {700, 0, 2, 2, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<double>(c.a) << " .. " << static_cast<double>(c.b));
        chart.Series(2).Clear();
        chart.Series(3).Clear();
        try {
            Solve(chart, c.a, c.b, c.m, c.n);
        } catch (const std::exception&) {
            // The fault ends the run; the chart keeps what it got.
        }
        window.refresh();
        TNodeTableModel& model = *window.model();
        ASSERT_EQ(model.rowCount(), c.rows);
        const double h = static_cast<double>((c.b - c.a) / c.n);
        for (int row = 0; row < c.rows; ++row) {
            SCOPED_TRACE(row);
            const double x = *model.Value(row, TNodeTableModel::X);
            EXPECT_EQ(x, static_cast<double>(c.a) + row * h);
            EXPECT_EQ(Cell(row, TNodeTableModel::K), QString::number(row));
            const auto at = [&](std::size_t series) -> std::optional<double> {
                chart::TPoint p;
                return chart.Series(series).LastAt(x, p) ? std::optional(p.y) : std::nullopt;
            };
            const auto less = [](std::optional<double> l, std::optional<double> r) {
                return l && r ? std::optional(*l - *r) : std::nullopt;
            };
            EXPECT_EQ(model.Value(row, TNodeTableModel::Y1), at(0));
            EXPECT_EQ(model.Value(row, TNodeTableModel::Y2), at(1));
            EXPECT_EQ(model.Value(row, TNodeTableModel::TwoX), at(2));
            EXPECT_EQ(model.Value(row, TNodeTableModel::ExpX), at(3));
            EXPECT_EQ(model.Value(row, TNodeTableModel::Delta1), less(at(0), at(2)));
            EXPECT_EQ(model.Value(row, TNodeTableModel::Delta2), less(at(1), at(3)));
            // Reaching a node by its X finds its row.
            EXPECT_EQ(model.RowNearest(x), row);
        }
    }
    // The overflowing node: its y2 cells are empty, and the row before it is whole.
    ASSERT_EQ(window.model()->rowCount(), 3);
    EXPECT_EQ(Cell(2, TNodeTableModel::X), "0");
    EXPECT_EQ(Cell(2, TNodeTableModel::Y2), "");
    EXPECT_EQ(Cell(2, TNodeTableModel::Delta2), "");
    EXPECT_NE(Cell(1, TNodeTableModel::Delta2), "");
}

TEST_F(NodeTableTest, ServesAllNodesOfTheLongestRun) {
    Solve(chart, 1, 4, 2, 65535);
    window.refresh();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.model()->rowCount(), 65536);
    EXPECT_EQ(Cell(65535, TNodeTableModel::K), "65535");
    // Only the rows in view are asked for; the last one is reached from the keyboard.
    QTableView& table = *window.table();
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table.currentIndex().row(), 65535);
}

TEST_F(NodeTableTest, RowsAreSelectedAndCopiedAsTabSeparatedText) {
    Solve(chart, 1, 2, 2, 4);
    window.refresh();
    QTableView& table = *window.table();
    table.selectRow(1);
    table.selectionModel()->select(window.model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString text = study_windows::SelectedText(table);
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QStringList cells = lines[0].split('\t');
    ASSERT_EQ(cells.size(), 8);
    EXPECT_EQ(cells[0], "1");
    EXPECT_EQ(cells[1], "1.25");
    EXPECT_EQ(cells[2], Cell(1, TNodeTableModel::Y1));
    EXPECT_EQ(cells[7], Cell(1, TNodeTableModel::Delta2));
    EXPECT_TRUE(lines[1].startsWith("2\t1.5\t"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    // From the keyboard: Shift+Down widens the selection by a row.
    table.clearSelection();
    table.setCurrentIndex(window.model()->index(0, 0));
    QTest::keyClick(&table, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(study_windows::SelectedText(table).count('\n'), 2);
}

TEST_F(NodeTableTest, ANodeIsReachedByItsX) {
    Solve(chart, 1, 4, 2, 500);
    window.refresh();
    EXPECT_TRUE(window.goToX("2.5"));
    EXPECT_EQ(window.table()->currentIndex().row(), 250);
    EXPECT_TRUE(window.table()->selectionModel()->isRowSelected(250, QModelIndex()));
    EXPECT_TRUE(window.goToX("-1e300"));
    EXPECT_EQ(window.table()->currentIndex().row(), 0);
    EXPECT_TRUE(window.goToX("1e5000") == false);
    EXPECT_EQ(window.problemText(),
              "\u201c1e5000\u201d is not a number; the decimal separator is \u201c.\u201d.");
    // Typed into the box with Enter: the row found has the focus, for Ctrl+C.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.goToEdit()->setFocus();
    window.goToEdit()->setText("4");
    QTest::keyClick(window.goToEdit(), Qt::Key_Return);
    EXPECT_EQ(window.table()->currentIndex().row(), 500);
    EXPECT_TRUE(window.table()->hasFocus());
    EXPECT_EQ(window.problemText(), "");
    // Between two nodes, the nearer; at equal distance the first.
    EXPECT_EQ(window.model()->RowNearest(1.0 + 0.006 * 0.4), 0);
    EXPECT_EQ(window.model()->RowNearest(1.0 + 0.006 * 0.6), 1);

    chart.Series(0).Clear();
    window.refresh();
    EXPECT_FALSE(window.goToX("1"));
    EXPECT_EQ(window.problemText(), "There are no nodes.");
}

TEST_F(NodeTableTest, RussianDecimalComma) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Solve(chart, 1, 2, 2, 4);
    window.refresh();
    EXPECT_EQ(Cell(1, TNodeTableModel::X), "1,25");
}

} // namespace

namespace {

// The table of the run's own texts: x, y1, y2 of the run in extended precision, as EulerSolve
// reports them (the values that euler-trace prints as %La), and the differences in extended.
TEST(NodeTableExtended, TheRunsExtendedValuesAndTheirDigits) {
    rt::fpu::Initialise();
    QLocale::setDefault(QLocale::c());
    chart::TChart chart;
    core::CreateChart1(chart);
    Solve(chart, 1, 4, 2, 65535);
    study_windows::TNodeTableWindow window{chart, [] { return U'.'; }};
    window.setRun(TNodeTableModel::TRunTexts{{"1", "4", "2", "65535"}, U'.'});
    window.refresh();
    TNodeTableModel& model = *window.model();
    ASSERT_EQ(model.rowCount(), 65536);
    // The same run, node by node.
    std::vector<std::array<long double, 3>> nodes;
    solver::TVector y, f;
    solver::SetInitialState(y, 1.0L);
    solver::EulerSolve(y, f, 2, 1.0L, 4.0L, 65535, nullptr,
                       [&](const solver::TVector& v, std::uint16_t, auto&, long double x) {
                           nodes.push_back({x, v[1], v[2]});
                       });
    rt::fpu::ClearFlags();
    ASSERT_EQ(nodes.size(), 65536u);
    for (const int row : {0, 1, 2, 1000, 65535}) {
        SCOPED_TRACE(row);
        const auto& n = nodes[static_cast<std::size_t>(row)];
        EXPECT_EQ(*model.ExtendedValue(row, TNodeTableModel::X), n[0]);
        EXPECT_EQ(*model.ExtendedValue(row, TNodeTableModel::Y1), n[1]);
        EXPECT_EQ(*model.ExtendedValue(row, TNodeTableModel::Y2), n[2]);
        EXPECT_EQ(*model.ExtendedValue(row, TNodeTableModel::Delta1), n[1] - 2 * n[0]);
        // Each cell reads back as the extended value.
        for (int c = TNodeTableModel::X; c < TNodeTableModel::kColumns; ++c) {
            const QString text = model.index(row, c).data().toString();
            EXPECT_EQ(std::strtold(text.toStdString().c_str(), nullptr),
                      *model.ExtendedValue(row, c))
                << c << " " << text.toStdString();
            EXPECT_LE(text.size(), 28);
        }
    }
    // Row 2's y1 - 2x: the extended difference, not the difference of two doubles.
    EXPECT_TRUE(
        model.index(2, TNodeTableModel::Delta1).data().toString().startsWith("9.592457037022"))
        << model.index(2, TNodeTableModel::Delta1).data().toString().toStdString();
    EXPECT_TRUE(window.findChildren<QLabel*>().size() > 0);
    bool named = false;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        named = named || label->text().startsWith("n = 65535, 65536 node");
    }
    EXPECT_TRUE(named);
    // The copy carries these digits.
    window.table()->selectRow(2);
    EXPECT_TRUE(study_windows::SelectedText(*window.table())
                    .contains(model.index(2, TNodeTableModel::Delta1).data().toString()));
    // A run that the chart's narrowing ended: the chart's rows.
    EXPECT_THROW(Solve(chart, 700, 720, 2, 500), rt::EOverflow);
    rt::fpu::ClearFlags();
    window.setRun(TNodeTableModel::TRunTexts{{"700", "720", "2", "500"}, U'.'});
    window.refresh();
    EXPECT_EQ(model.rowCount(), static_cast<int>(chart.Series(0).Count()));
    EXPECT_EQ(study_windows::ExtendedText(0.1L), "0.1");
    EXPECT_EQ(study_windows::ExtendedText(2.0L), "2");
}

} // namespace
