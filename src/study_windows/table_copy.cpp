// SPDX-License-Identifier: MIT
// Copies the selected cells of a table view as tab-separated text.
#include "study_windows/table_copy.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QShortcut>
#include <QStringList>
#include <set>

namespace study_windows {

QString SelectedText(const QAbstractItemView& view, bool header) {
    const QItemSelectionModel* selection = view.selectionModel();
    const QAbstractItemModel* model = view.model();
    if (!selection || !model) {
        return QString();
    }
    // The rows and columns that the selection's ranges cover, without a list of every index
    // (a whole table of nodes is half a million cells).
    std::set<int> rows, columns;
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            rows.insert(r);
        }
        for (int c = range.left(); c <= range.right(); ++c) {
            columns.insert(c);
        }
    }
    QString text;
    if (header && !rows.empty()) {
        QStringList names;
        for (const int c : columns) {
            names << model->headerData(c, Qt::Horizontal).toString();
        }
        text += names.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    for (const int r : rows) {
        QStringList cells;
        for (const int c : columns) {
            const QModelIndex index = model->index(r, c);
            cells << (selection->isSelected(index) ? index.data().toString() : QString());
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void EnableCopy(QAbstractItemView& view, bool header) {
    auto* copy = new QShortcut(QKeySequence::Copy, &view);
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QShortcut::activated, &view, [&view, header] {
        const QString text = SelectedText(view, header);
        if (!text.isEmpty()) {
            QApplication::clipboard()->setText(text);
        }
    });
}

} // namespace study_windows
