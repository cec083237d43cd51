// SPDX-License-Identifier: MIT
// Copies the selected cells of a table view as tab-separated text.
#include "study_windows/table_copy.h"

#include "dialogs/long_work.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QShortcut>
#include <QStringList>
#include <set>

namespace study_windows {

// Turns a view's selection into tab-separated text and puts it on the clipboard. The shortcut made
// by EnableCopy calls CopySelection, which runs SelectedText as long work and takes the text out
// through a captured local. The progress object carries a cancel into SelectedText: a change of
// the model's rows asks for it, and a later Step ends the reading. The clipboard is written after
// the work has returned, so a cancelled copy leaves it untouched.
QString SelectedText(const QAbstractItemView& view, bool header, rt::TProgress* progress) {
    const QItemSelectionModel* selection = view.selectionModel();
    const QAbstractItemModel* model = view.model();
    if (!selection || !model) {
        return QString();
    }
    // The rows and columns that the selection's ranges cover, without a list of every index
    // (a whole table of nodes is half a million cells).
    std::set<int> rows, columns;
    // The sets merge ranges that overlap and keep rows and columns ascending, whatever the order
    // of selecting. Cells (0,0) and (2,2) give rows {0, 2} and columns {0, 2}: two lines of two
    // cells, without row 1 or column 1.
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            rows.insert(r);
        }
        for (int c = range.left(); c <= range.right(); ++c) {
            columns.insert(c);
        }
    }
    // Rows between two steps of the progress.
    constexpr std::size_t kStepRows = 256;
    std::size_t done = 0;
    QString text;
    if (header && !rows.empty()) {
        QStringList names;
        for (const int c : columns) {
            names << model->headerData(c, Qt::Horizontal).toString();
        }
        text += names.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    for (const int r : rows) {
        // With 600 rows the steps fall at 0, 256 and 512.
        if (progress && done % kStepRows == 0) {
            progress->Step(done, rows.size());
        }
        ++done;
        QStringList cells;
        for (const int c : columns) {
            const QModelIndex index = model->index(r, c);
            // The covered rows and columns form a full grid, so an unselected cell must still add
            // an empty text, or the later cells of its line would move to a wrong column.
            cells << (selection->isSelected(index) ? index.data().toString() : QString());
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

bool CopySelection(QAbstractItemView& view, bool header) {
    QString text;
    const bool copied = dialogs::RunLongWork(
        &view, QCoreApplication::translate("study_windows::TableCopy", "Copying the rows\u2026"),
        [&](rt::TProgress& progress) {
            // The rows read would no longer be those selected.
            QList<QMetaObject::Connection> changes;
            if (QAbstractItemModel* model = view.model()) {
                const auto cancel = [&progress] { progress.Cancel(); };
                changes
                    << QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, cancel)
                    << QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, cancel)
                    << QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, cancel)
                    << QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, cancel);
            }
            // The destructor also runs when a cancel leaves SelectedText by an exception. The
            // connected lambdas hold a reference to progress, so none may stay connected after
            // this work.
            struct TDisconnect {
                QList<QMetaObject::Connection>& list;
                ~TDisconnect() {
                    for (const QMetaObject::Connection& c : list) {
                        QObject::disconnect(c);
                    }
                }
            } disconnect{changes};
            text = SelectedText(view, header, &progress);
        });
    // One selected cell without text still gives a line end, so it is copied; only an empty
    // selection gives an empty text.
    if (!copied || text.isEmpty()) {
        return false;
    }
    QApplication::clipboard()->setText(text);
    return true;
}

void EnableCopy(QAbstractItemView& view, bool header) {
    auto* copy = new QShortcut(QKeySequence::Copy, &view);
    // The key works while the view or a child of it has the focus, so other views in the same
    // window can have a copy key of their own.
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QShortcut::activated, &view,
                     [&view, header] { CopySelection(view, header); });
}

} // namespace study_windows
