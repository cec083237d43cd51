// SPDX-License-Identifier: MIT
// The table of nodes' window: its table, its box to reach an X and its copy.
#include "study_windows/node_table_window.h"

#include "runtime/convert.h"
#include "runtime/exceptions.h"
#include "study_windows/node_table_model.h"
#include "study_windows/table_copy.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>

namespace study_windows {

// Lays out a box for an X, a count, a line for problems and the table of nodes, and ties them to
// one TNodeTableModel. A new run arrives as setRun followed by refresh: the first only stores the
// texts, the second rereads the rows and updates the count. Enter in the box leads to goToX, which
// parses the text, asks the model for the nearest row and then selects, centres and focuses it, or
// shows why it could not. A change of language or locale rewrites the captions and resets the
// model, so that the cells are formatted anew.
TNodeTableWindow::TNodeTableWindow(const chart::TChart& chart, std::function<char32_t()> separator,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window), separator_(std::move(separator)) {
    setObjectName(QStringLiteral("NodeTableWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    goToLabel_ = new QLabel(this);
    goTo_ = new QLineEdit(this);
    goTo_->setObjectName(QStringLiteral("GoToX"));
    // Makes the & in the label's caption a key that moves the focus to the box.
    goToLabel_->setBuddy(goTo_);
    count_ = new QLabel(this);
    row->addWidget(goToLabel_);
    row->addWidget(goTo_, 1);
    row->addWidget(count_);
    layout->addLayout(row);
    problem_ = new QLabel(this);
    problem_->hide();
    layout->addWidget(problem_);

    model_ = new TNodeTableModel(chart, this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("NodeTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Tab then leaves the table for the next widget instead of walking through its cells; the
    // arrow keys move within it.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // One height for every row: the view then never measures 65 536 of them.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Wide enough for a long extended value with its sign and a four-digit exponent, measured in
    // the table's own font.
    table_->horizontalHeader()->setDefaultSectionSize(
        table_->fontMetrics().horizontalAdvance(QStringLiteral("-0.00000000000000000000e-4000")));
    // Needs the model to be set already, since the header has no sections before that; k takes far
    // less room than the values.
    table_->horizontalHeader()->resizeSection(
        TNodeTableModel::K, table_->fontMetrics().horizontalAdvance(QStringLiteral("000000000")));
    EnableCopy(*table_);
    layout->addWidget(table_, 1);
    setTabOrder(goTo_, table_);

    connect(goTo_, &QLineEdit::returnPressed, this, [this] { goToX(goTo_->text()); });
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    // Comes after the widgets and the model are made, because it writes to the labels and, through
    // showCount, reads the model's rows.
    retranslate();
    resize(900, 520);
}

void TNodeTableWindow::retranslate() {
    setWindowTitle(tr("Table of nodes"));
    goToLabel_->setText(tr("&Go to X:"));
    goTo_->setAccessibleName(tr("Go to X"));
    table_->setAccessibleName(tr("Nodes of the run shown"));
    showCount();
}

void TNodeTableWindow::showCount() {
    // Counts the rows shown, which need not be n + 1: a complete run with n = 100 reads 101 nodes,
    // one that ended early reads fewer.
    const QString nodes = tr("%n node(s)", nullptr, model_->rowCount());
    count_->setText(model_->RunCount() ? tr("n = %1, %2").arg(*model_->RunCount()).arg(nodes)
                                       : nodes);
}

void TNodeTableWindow::setRun(std::optional<TNodeTableModel::TRunTexts> run) {
    model_->SetRun(std::move(run));
}

void TNodeTableWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
        // The reset makes the view ask for cells and headers again; with run texts set it also
        // repeats the run.
        model_->Refresh();
    }
    QWidget::changeEvent(event);
}

void TNodeTableWindow::refresh() {
    model_->Refresh();
    showCount();
}

QString TNodeTableWindow::problemText() const {
    return problem_->text();
}

bool TNodeTableWindow::goToX(const QString& text) {
    long double x = 0;
    try {
        // The separator is read at the moment of use, so a change of it counts from the next Enter
        // on.
        x = rt::TextToExtended(text.toStdString(), separator_ ? separator_() : U'.');
    } catch (const rt::EConvertError&) {
        const char32_t separator = separator_ ? separator_() : U'.';
        problem_->setText(
            tr("\u201c%1\u201d is not a number; the decimal separator is \u201c%2\u201d.")
                .arg(text, QString::fromUcs4(&separator, 1)));
        problem_->show();
        return false;
    }
    // Brings an X outside the doubles' range to its edge before the narrowing: 1e400 becomes
    // DBL_MAX and finds the node with the largest X instead of being refused.
    const long double clamped =
        std::clamp(x, static_cast<long double>(-DBL_MAX), static_cast<long double>(DBL_MAX));
    const std::optional<int> row = model_->RowNearest(static_cast<double>(clamped));
    if (!row) {
        problem_->setText(tr("There are no nodes."));
        problem_->show();
        return false;
    }
    problem_->clear();
    problem_->hide();
    const QModelIndex index = model_->index(*row, TNodeTableModel::X);
    // Moves the keyboard's position to the node; the selection after it replaces whatever was
    // selected by this one whole row.
    table_->setCurrentIndex(index);
    table_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    table_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // The row found has the focus, so that Ctrl+C copies it.
    table_->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace study_windows
