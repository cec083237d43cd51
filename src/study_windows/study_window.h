// SPDX-License-Identifier: MIT
// The window "Convergence study…": the study of the main window's a, b and m over a list of
// node counts.
//
// It holds the list of n (up to 100, 8 16 … 32768 65535 at first), a button that runs the
// study, a table with a row a node count (n, h, y1 − 2x and y2 − e^x at the last node, their
// largest magnitudes M1 and M2 and the observed orders, or the error that ended the run), the
// fitted orders, and a log-log chart of M1 and M2 against |h| with a dashed line of slope 1,
// drawn by the chart's own view with its readout and exports. It is not modal; every part is
// reached by Tab, Ctrl+C copies the selected cells as tab-separated text, Escape closes it.
#pragma once

#include "chart/model/series.h"
#include "study/study.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace chart {
class TChartView;
}

namespace study_windows {

// Makes the chart view of a window (so that its owner can guard its handlers); by default a
// plain chart::TChartView.
using TChartViewFactory = std::function<chart::TChartView*(QWidget* parent)>;

class TStudyWindow : public QWidget {
    Q_OBJECT

public:
    // The texts a, b and m at the moment they are asked for (Edit1 to Edit3), and the decimal
    // separator they are typed with.
    using TTextsReader = std::function<std::array<std::string, 3>()>;
    using TSeparatorReader = std::function<char32_t()>;
    // Runs a handler of the window's own controls (the Run button and Enter in the list) and
    // shows what it throws, such as the end of memory, by the owner's error display. Without
    // one, the handler runs as it is.
    using TGuard = std::function<void(const std::function<void()>& handler)>;

    TStudyWindow(TTextsReader texts, TSeparatorReader separator,
                 const TChartViewFactory& makeView = {}, QWidget* parent = nullptr,
                 TGuard guard = {});
    ~TStudyWindow() override;

    // Runs the study of the texts of now with the list in the box; a list of no counts or of
    // more than 100 says so and keeps the rows shown.
    void runStudy();

    const study::TStudy& study() const { return study_; }
    QTableWidget* table() const { return table_; }
    chart::TChartView* chartView() const { return view_; }
    QLineEdit* countsEdit() const { return counts_; }
    QPushButton* runButton() const { return run_; }
    // The fitted orders ("Fitted order: y1 0.9930, y2 0.9811"), and what went wrong with the
    // list.
    QString ordersText() const;
    QString problemText() const;
    // The note on the interval of the study shown (it holds x = 0), or an empty text.
    QString noteText() const;

    // "Save table as CSV…": asks for the file (the save dialog's folder rule) and writes the
    // table (study_table.h) through the one safe writer; EWriteError when it cannot be written.
    void saveTableAs();
    // Writes the table into the file at path; EWriteError when it cannot be written.
    void saveTable(const QString& path) const;
    QPushButton* saveTableButton() const { return saveTable_; }
    // Descriptive names: the chart's axes titled "|h|" and "max |error|"; off, untitled.
    void setDescriptiveNames(bool on);
    // Asks the user for the file to save into (title, filter, proposed name); an empty answer
    // saves nothing. By default the save dialog (file_dialog.h).
    using TPathChooser = std::function<QString(const QString& title, const QString& filter,
                                               const QString& proposed)>;
    void setPathChooser(TPathChooser chooser) { chooser_ = std::move(chooser); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showStudy();
    // The first time rows are shown: a size that shows every column and the default rows,
    // within the screen.
    void fitToTable();
    void guarded(const std::function<void()>& handler);

    TTextsReader texts_;
    TSeparatorReader separator_;
    TGuard guard_;
    study::TStudy study_;
    chart::TChart chart_;
    QLabel* inputs_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* countsLabel_ = nullptr;
    QLineEdit* counts_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* saveTable_ = nullptr;
    TPathChooser chooser_;
    bool fitted_ = false;
    bool descriptive_ = false;
    QLabel* problem_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* orders_ = nullptr;
    chart::TChartView* view_ = nullptr;
};

// The list of node counts in the box: its words, separated by blanks or semicolons.
std::vector<std::string> SplitCounts(const QString& text);

// A number of the study as the window shows it: ten significant digits in the locale's form.
QString StudyNumber(long double v);
// An order to four decimals, or "–".
QString OrderText(const std::optional<double>& order);

} // namespace study_windows
