// SPDX-License-Identifier: MIT
// The window "Table of nodes…": the nodes of the run shown, a row each, to read and to copy.
//
// A table of TNodeTableModel (columns k, x, y1, y2, 2x, e^x, y1 − 2x, y2 − e^x) that follows
// every new run (Refresh), whose rows can be selected (Shift and Ctrl with the arrows, Page
// keys, Ctrl+A) and copied as tab-separated text (Ctrl+C), and a box "Go to X" that selects the
// node nearest to the X typed (Enter). It is not modal; every part is reached by the keyboard,
// a screen reader reads the cells, Escape closes it.
#pragma once

#include "chart/model/series.h"
#include "study_windows/node_table_model.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QTableView;

namespace study_windows {

class TNodeTableModel;

class TNodeTableWindow : public QWidget {
    Q_OBJECT

public:
    // The chart whose run it shows (not owned; it must outlive the window); separator reads
    // the decimal separator of the X typed.
    TNodeTableWindow(const chart::TChart& chart, std::function<char32_t()> separator,
                     QWidget* parent = nullptr);

    // The chart has changed: the table shows what it holds now.
    void refresh();
    // The texts of the run shown (TNodeTableModel::SetRun), for the next refresh: the table
    // then shows that run's extended values and its header names the run's n.
    void setRun(std::optional<TNodeTableModel::TRunTexts> run);
    // Selects the node nearest to the X in the text and shows it; false, with the reason
    // beside the box, when the text is not a number or there are no nodes.
    bool goToX(const QString& text);

    QTableView* table() const { return table_; }
    TNodeTableModel* model() const { return model_; }
    QLineEdit* goToEdit() const { return goTo_; }
    QString problemText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showCount();

    std::function<char32_t()> separator_;
    TNodeTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* goToLabel_ = nullptr;
    QLineEdit* goTo_ = nullptr;
    QLabel* problem_ = nullptr;
    QLabel* count_ = nullptr;
};

} // namespace study_windows
