// SPDX-License-Identifier: MIT
// The window "Convergence study…": the study of the main window's a, b and m over a list of
// node counts.
//
// It holds the list of n (up to 100, 8 16 … 32768 65535 at first), a button that runs the
// study, a table with a row a node count (n, h, y1 − 2x and y2 − e^x at the last node, their
// largest magnitudes M1 and M2 and the observed orders, or the error that ended the run), the
// fitted orders, and a log-log chart of M1 and M2 against |h| (each point marked, the fitted
// order in the curve's legend row) with a dashed line of slope 1, drawn by the chart's own view
// with its readout and exports. It is not modal; every part is reached by Tab, Ctrl+C copies the
// selected cells as tab-separated text, Escape closes it.
//
// Choices of method (Euler, Heun, Midpoint, RK4) and of arithmetic (extended, double, single)
// make one study per chosen combination: a group of rows each, with the columns "method" and
// "arithmetic" at the end, the fitted orders per combination, and the curves of every
// combination with the reference slopes of the chosen methods' orders. Euler in extended
// alone, the choice at first, shows the table, orders and chart of the one study.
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

class QCheckBox;
class QGroupBox;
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
    // more than 100 says so and keeps the rows shown. The study is long work
    // (dialogs::RunLongWorkInThread): it runs in a thread of its own while the windows go on
    // answering, its rows appear as they are done, and after half a second a progress dialog
    // modal to this window offers Cancel; a cancelled study keeps the rows done and says so.
    // While other long work is under way, nothing is run.
    void runStudy();

    // The study of the first combination chosen, and of each.
    const study::TStudy& study() const { return studies_.front(); }
    const std::vector<study::TStudy>& studies() const { return studies_; }
    // The boxes of the methods (Euler, Heun, Midpoint, RK4) and arithmetics (extended, double,
    // single), in that order.
    QCheckBox* methodBox(methods::TMethod method) const;
    QCheckBox* arithmeticBox(methods::TArithmetic arithmetic) const;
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
    std::vector<study::TStudy> studies_{study::TStudy{}};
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
    QGroupBox* methodsGroup_ = nullptr;
    QGroupBox* arithmeticsGroup_ = nullptr;
    std::array<QCheckBox*, methods::kMethods.size()> methodBoxes_{};
    std::array<QCheckBox*, methods::kArithmetics.size()> arithmeticBoxes_{};
};

// A method's and an arithmetic's name in the language of the window ("RK4", "single").
QString MethodText(methods::TMethod method);
QString ArithmeticText(methods::TArithmetic arithmetic);

// The list of node counts in the box: its words, separated by blanks or semicolons.
std::vector<std::string> SplitCounts(const QString& text);

// A number of the study as the window shows it: ten significant digits in the locale's form.
QString StudyNumber(long double v);
// An order to four decimals, or "–".
QString OrderText(const std::optional<double>& order);
// A fitted order as the chart's legend gives it ("M1 = max |y1 − 2x|, fitted 0.993"): three
// decimals in the locale's form.
QString FittedOrderText(double order);

} // namespace study_windows
