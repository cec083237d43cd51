// SPDX-License-Identifier: MIT
// The convergence study's window: its list, table, orders and chart.
#include "study_windows/study_window.h"

#include "chart/io/file_writer.h"
#include "chart/render/locale_number.h"
#include "chart/widget/chart_view.h"
#include "dialogs/file_dialog.h"
#include "dialogs/long_work.h"
#include "runtime/fpu.h"
#include "study_windows/study_chart.h"
#include "study_windows/study_table.h"
#include "study_windows/table_copy.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

namespace study_windows {

// Runs of white space and semicolons count as one break and empty pieces are dropped, so "10; 20
// 40" gives three words and a blank field gives none, which runStudy refuses. Order and duplicates
// are kept, and whether a word is a number is not checked here.
std::vector<std::string> SplitCounts(const QString& text) {
    std::vector<std::string> counts;
    for (const QString& word :
         text.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts)) {
        counts.push_back(word.toStdString());
    }
    return counts;
}

QString StudyNumber(long double v) {
    char buffer[64];
    // The L in the format must stay with the long double argument. Ten significant digits with
    // sign, point and exponent take fewer than 20 characters, well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%.10Lg", v);
    return chart::Localised(buffer);
}

QString OrderText(const std::optional<double>& order) {
    // An order that was not found shows as a dash, where the CSV leaves the field empty. A found
    // one keeps four decimals, so 0.99304 becomes 0.9930 before it is localised.
    if (!order) {
        return QStringLiteral("\u2013");
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", *order);
    return chart::Localised(buffer);
}

QString MethodText(methods::TMethod method) {
    // The value of the enum is the index, so the names must stand in the order of TMethod, and a
    // new method needs an entry here. The macro just marks the texts for translation; the lookup
    // happens at each call, so a change of language takes effect.
    static const char* const kNames[] = {QT_TRANSLATE_NOOP("study_windows::Methods", "Euler"),
                                         QT_TRANSLATE_NOOP("study_windows::Methods", "Heun"),
                                         QT_TRANSLATE_NOOP("study_windows::Methods", "Midpoint"),
                                         QT_TRANSLATE_NOOP("study_windows::Methods", "RK4")};
    return QCoreApplication::translate("study_windows::Methods",
                                       kNames[static_cast<std::size_t>(method)]);
}

QString ArithmeticText(methods::TArithmetic arithmetic) {
    // Indexed by the value of TArithmetic, under the same rule as the names of the methods.
    static const char* const kNames[] = {QT_TRANSLATE_NOOP("study_windows::Methods", "extended"),
                                         QT_TRANSLATE_NOOP("study_windows::Methods", "double"),
                                         QT_TRANSLATE_NOOP("study_windows::Methods", "single")};
    return QCoreApplication::translate("study_windows::Methods",
                                       kNames[static_cast<std::size_t>(arithmetic)]);
}

// One decimal fewer than OrderText, for the legend. It takes a plain double, so the caller has to
// check first that an order was found.
QString FittedOrderText(double order) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", order);
    return chart::Localised(buffer);
}

// Builds the widgets without their translated texts, connects them, and leaves the texts to
// retranslate at the end. Qt::Window makes this a window of its own even when it has a parent,
// which still owns it.
TStudyWindow::TStudyWindow(TTextsReader texts, TSeparatorReader separator,
                           const TChartViewFactory& makeView, QWidget* parent, TGuard guard)
    : QWidget(parent, Qt::Window), texts_(std::move(texts)), separator_(std::move(separator)),
      guard_(std::move(guard)) {
    setObjectName(QStringLiteral("StudyWindow"));
    auto* layout = new QVBoxLayout(this);
    inputs_ = new QLabel(this);
    layout->addWidget(inputs_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("IntervalNote"));
    note_->setWordWrap(true);
    note_->hide();
    layout->addWidget(note_);

    auto* row = new QHBoxLayout;
    countsLabel_ = new QLabel(this);
    counts_ = new QLineEdit(this);
    counts_->setObjectName(QStringLiteral("Counts"));
    QString list;
    for (const std::string& n : study::DefaultNodeCounts()) {
        // Joined by spaces, which SplitCounts takes apart again when the study runs.
        list += (list.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(n);
    }
    counts_->setText(list);
    // The buddy lets the mnemonic in the label's text move the focus to the field.
    countsLabel_->setBuddy(counts_);
    run_ = new QPushButton(this);
    run_->setObjectName(QStringLiteral("RunStudy"));
    row->addWidget(countsLabel_);
    row->addWidget(counts_, 1);
    row->addWidget(run_);
    saveTable_ = new QPushButton(this);
    saveTable_->setObjectName(QStringLiteral("SaveTable"));
    row->addWidget(saveTable_);
    layout->addLayout(row);
    auto* choices = new QHBoxLayout;
    methodsGroup_ = new QGroupBox(this);
    methodsGroup_->setObjectName(QStringLiteral("Methods"));
    auto* methodsLayout = new QHBoxLayout(methodsGroup_);
    for (methods::TMethod method : methods::kMethods) {
        auto* box = new QCheckBox(methodsGroup_);
        // The name comes from the method's key and not from the text shown, so it stays the same
        // in every language.
        box->setObjectName(QStringLiteral("Method") +
                           QString::fromLatin1(methods::MethodKey(method)));
        // With Extended ticked below, the window starts with the single combination that showStudy
        // gives the narrower table.
        box->setChecked(method == methods::TMethod::Euler);
        methodsLayout->addWidget(box);
        methodBoxes_[static_cast<std::size_t>(method)] = box;
    }
    arithmeticsGroup_ = new QGroupBox(this);
    arithmeticsGroup_->setObjectName(QStringLiteral("Arithmetics"));
    auto* arithmeticsLayout = new QHBoxLayout(arithmeticsGroup_);
    for (methods::TArithmetic arithmetic : methods::kArithmetics) {
        auto* box = new QCheckBox(arithmeticsGroup_);
        box->setObjectName(QStringLiteral("Arithmetic") +
                           QString::fromLatin1(methods::ArithmeticName(arithmetic)));
        box->setChecked(arithmetic == methods::TArithmetic::Extended);
        arithmeticsLayout->addWidget(box);
        arithmeticBoxes_[static_cast<std::size_t>(arithmetic)] = box;
    }
    choices->addWidget(methodsGroup_);
    choices->addWidget(arithmeticsGroup_);
    choices->addStretch(1);
    layout->addLayout(choices);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("Problem"));
    problem_->hide();
    layout->addWidget(problem_);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    table_ = new QTableWidget(0, 8, splitter);
    table_->setObjectName(QStringLiteral("StudyTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Tab then leaves the table for the next widget instead of stepping through its cells.
    table_->setTabKeyNavigation(false);
    EnableCopy(*table_, true);
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    orders_ = new QLabel(lower);
    orders_->setObjectName(QStringLiteral("FittedOrders"));
    orders_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Set after the interaction flags, because QLabel picks a focus policy of its own when those
    // change.
    orders_->setFocusPolicy(Qt::TabFocus);
    lowerLayout->addWidget(orders_);
    view_ = makeView ? makeView(lower) : new chart::TChartView(lower);
    view_->setObjectName(QStringLiteral("StudyChart"));
    // A factory may have ignored the parent it was given; this puts the view in the lower pane and
    // under its ownership either way.
    view_->setParent(lower);
    view_->setMinimumHeight(220);
    // Reached by Tab here: the chart has no other way in this window, and its menu key opens
    // the exports.
    view_->setFocusPolicy(Qt::TabFocus);
    // Its series are no runs: no error view, no runs to keep.
    view_->setRunEntries(false);
    view_->setLogarithmicX(true);
    view_->setLogarithmicY(true);
    // The view gets a pointer to a member of this window, which is why the destructor has to take
    // it back.
    view_->setChart(&chart_);
    lowerLayout->addWidget(view_, 1);
    // The table goes in first and the chart's pane second; fitToTable gives its sizes in that
    // order.
    splitter->addWidget(table_);
    splitter->addWidget(lower);
    layout->addWidget(splitter, 1);

    // A slot must not let an exception into Qt's frames: the owner's guard shows it.
    const auto guardedRun = [this] { guarded([this] { runStudy(); }); };
    connect(run_, &QPushButton::clicked, this, guardedRun);
    connect(counts_, &QLineEdit::returnPressed, this, guardedRun);
    connect(saveTable_, &QPushButton::clicked, this,
            [this] { guarded([this] { saveTableAs(); }); });
    // A plain QWidget does not close on Escape as a QDialog does, so the key is bound here.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // Has to follow the building of all widgets: it uses the labels, every check box, the table
    // and the view, and it calls showStudy, which here meets an empty list of studies.
    retranslate();
    resize(820, 640);
}

// The view is a child that the QWidget base deletes after the members of this class, chart_ among
// them, are gone. Detaching it first keeps it from holding a pointer to a destroyed chart.
TStudyWindow::~TStudyWindow() {
    view_->setChart(nullptr);
}

// Without a guard the handler runs bare and its exceptions pass to the caller.
void TStudyWindow::guarded(const std::function<void()>& handler) {
    if (guard_) {
        guard_(handler);
    } else {
        handler();
    }
}

// Writes the captions straight into chart_, which the view does not notice by itself, hence the
// call at the end. Turning the names off empties both captions.
void TStudyWindow::setDescriptiveNames(bool on) {
    descriptive_ = on;
    chart_.BottomAxisTitle.Caption = on ? std::string("|h|") : std::string();
    chart_.LeftAxisTitle.Caption = on ? tr("max |error|").toStdString() : std::string();
    view_->chartSettingsChanged();
}

void TStudyWindow::saveTableAs() {
    const QString title = tr("Save table as CSV");
    const QString filter = tr("CSV table (*.csv)");
    const QString proposed = dialogs::ProposedSavePath(QStringLiteral("csv"));
    // A chooser that has been set stands in for the file dialog and gets the same title, filter
    // and proposed path. From either, an empty path means that nothing is to be saved.
    QString path = chooser_ ? chooser_(title, filter, proposed)
                            : dialogs::AskSaveFileName(this, title, filter, proposed);
    if (path.isEmpty()) {
        return;
    }
    // A name without a suffix gets one: "table" becomes "table.csv", while "table.txt" is left as
    // it is.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
    }
    saveTable(path);
}

// Writes studies_ as the window holds it, so after a cancelled run the file has the rows that
// arrived, and before the first study just the header. The result of WriteStudyCsv goes back to
// WriteFile as the producer's success.
void TStudyWindow::saveTable(const QString& path) const {
    chart::WriteFile(path, [this](QIODevice& device) { return WriteStudyCsv(studies_, device); });
}

// Works out a window size from the size hints of its parts and then divides the splitter to match.
// It reads the header's length, so showStudy calls it after the columns have been fitted to their
// contents.
void TStudyWindow::fitToTable() {
    // Every column, and as many rows as the default list has, with room for the rest.
    const int rows = static_cast<int>(study::DefaultNodeCounts().size());
    const int frame = 2 * table_->frameWidth();
    // With room for the vertical scroll bar and the splitter's and layout's edges, so that
    // no horizontal scroll bar comes.
    const int tableWidth = table_->horizontalHeader()->length() + 2 * frame +
                           table_->verticalScrollBar()->sizeHint().width() + 24;
    const int tableHeight = table_->horizontalHeader()->height() +
                            rows * table_->verticalHeader()->defaultSectionSize() + frame +
                            table_->horizontalScrollBar()->sizeHint().height();
    const QMargins margins = layout()->contentsMargins();
    const int lowerHeight = orders_->sizeHint().height() + view_->minimumHeight() + 80;
    // The texts, the row of the list, the choices of method and arithmetic, and the note
    // where one shows.
    const int choices =
        std::max(methodsGroup_->sizeHint().height(), arithmeticsGroup_->sizeHint().height());
    const int note = note_->isVisible() ? note_->sizeHint().height() + layout()->spacing() : 0;
    const int above = inputs_->sizeHint().height() + run_->sizeHint().height() + choices + note +
                      4 * layout()->spacing() + margins.top() + margins.bottom();
    // The size set in the constructor is the lower bound, but the screen's free area is applied
    // afterwards, so on a small screen the limit of the screen wins.
    int width = std::max(820, tableWidth + margins.left() + margins.right());
    int height = std::max(640, above + tableHeight + lowerHeight);
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        width = std::min(width, room.width());
        height = std::min(height, room.height());
    }
    resize(width, height);
    if (auto* splitter = qobject_cast<QSplitter*>(table_->parentWidget())) {
        // When the screen has cut the height, the rest can fall below zero: 700 - 150 - 600 gives
        // -50. A size of at least 1 is passed, since a size of 0 would collapse the chart's pane.
        splitter->setSizes({tableHeight, std::max(1, height - above - tableHeight)});
    }
}

// Sets the fixed texts and then has showStudy write the table, orders and legend again, because
// these hold translated words and localised numbers too. Both the constructor and changeEvent use
// it.
void TStudyWindow::retranslate() {
    setWindowTitle(tr("Convergence study"));
    countsLabel_->setText(tr("&Node counts:"));
    counts_->setAccessibleName(tr("Node counts"));
    run_->setText(tr("&Run study"));
    saveTable_->setText(tr("Save table as &CSV\u2026"));
    table_->setAccessibleName(tr("Rows of the study"));
    methodsGroup_->setTitle(tr("Methods"));
    arithmeticsGroup_->setTitle(tr("Arithmetic"));
    for (methods::TMethod method : methods::kMethods) {
        QCheckBox* box = methodBox(method);
        box->setText(MethodText(method));
        // The box shows just the method; the spoken name adds the word that a sighted user reads
        // from the group's title.
        box->setAccessibleName(tr("Method %1").arg(MethodText(method)));
    }
    for (methods::TArithmetic arithmetic : methods::kArithmetics) {
        QCheckBox* box = arithmeticBox(arithmetic);
        box->setText(ArithmeticText(arithmetic));
        box->setAccessibleName(tr("Arithmetic %1").arg(ArithmeticText(arithmetic)));
    }
    view_->setAccessibleName(tr("Largest error against the step"));
    showStudy();
}

void TStudyWindow::changeEvent(QEvent* event) {
    // A change of locale matters even when the language stays, as the decimal sign in the table
    // and orders may differ.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

// Checks the input, copies all that the study needs, runs it in a thread while its rows come in
// through showRows, and finally puts the full result in studies_. Each early return before the run
// leaves the study on show untouched.
void TStudyWindow::runStudy() {
    const std::vector<std::string> counts = SplitCounts(counts_->text());
    if (counts.empty() || counts.size() > study::kMaxNodeCounts) {
        problem_->setText(counts.empty() ? tr("Give at least one node count.")
                                         : tr("At most %1 node counts, not %2.")
                                               .arg(study::kMaxNodeCounts)
                                               .arg(counts.size()));
        problem_->show();
        return;
    }
    // One study at a time, and none while other long work (a save of this window's chart, a
    // copy) reads what a study would change.
    if (dialogs::LongWorkRunning()) {
        return;
    }
    // Each ticked method is paired with each ticked arithmetic, so two methods and three
    // arithmetics give six studies. The method is the outer loop, which keeps the studies of one
    // method together.
    std::vector<study::TCombination> combinations;
    for (methods::TMethod method : methods::kMethods) {
        for (methods::TArithmetic arithmetic : methods::kArithmetics) {
            if (methodBox(method)->isChecked() && arithmeticBox(arithmetic)->isChecked()) {
                combinations.push_back({method, arithmetic});
            }
        }
    }
    // Empty as soon as either group has no box ticked.
    if (combinations.empty()) {
        problem_->setText(tr("Choose at least one method and one arithmetic."));
        problem_->show();
        return;
    }
    // An earlier message goes away just when the checks have passed and a study is about to start.
    problem_->clear();
    problem_->hide();
    // Read once, in the window's thread. The label, the note and the study all use these same
    // copies, so they agree even if the owner's inputs change during the run.
    const std::array<std::string, 3> texts = texts_();
    const char32_t separator = separator_();
    inputs_->setText(tr("a = %1, b = %2, m = %3")
                         .arg(QString::fromStdString(texts[0]), QString::fromStdString(texts[1]),
                              QString::fromStdString(texts[2])));
    const QString note = IntervalNote(texts[0], texts[1], separator);
    note_->setText(note.isEmpty() ? QString() : tr("Note: %1.").arg(note));
    note_->setVisible(!note.isEmpty());
    // The study runs in a thread of its own, which reads only these copies; its rows come to
    // the window as they are done, the newest study replacing any that the window has not
    // shown yet.
    struct TRowsSoFar {
        // Guards both fields below, which the study's thread writes and the window's thread takes.
        std::mutex lock;
        std::vector<study::TStudy> studies;
        // True from the moment a call of showRows is queued until that call takes the rows. At
        // most one call per run therefore waits in the event queue, however fast the rows come.
        bool posted = false;
    };
    // Shared, because the queued call holds a copy of the pointer and the rows must live as long
    // as a call that is still waiting.
    const auto rows = std::make_shared<TRowsSoFar>();
    const auto showRows = [this, rows] {
        {
            // Held for the move alone and released before showStudy, so that the study's thread
            // does not wait while the table and chart are rebuilt.
            const std::lock_guard<std::mutex> hold(rows->lock);
            studies_ = std::move(rows->studies);
            rows->posted = false;
        }
        showStudy();
    };
    std::vector<study::TStudy> result;
    // The work refers to locals of this method, among them result, counts and combinations, so
    // this call must not return before the thread has finished with them.
    const bool done = dialogs::RunLongWorkInThread(
        this, tr("Running the study\u2026"), [&](rt::TProgress& progress) {
            // The floating-point control state belongs to a thread, so the new one needs its own
            // set-up before it calculates.
            rt::fpu::Initialise();
            result = study::RunStudies(
                texts[0], texts[1], texts[2], counts, separator, combinations, &progress,
                [&](const std::vector<study::TStudy>& soFar) {
                    const std::lock_guard<std::mutex> hold(rows->lock);
                    // A full copy that replaces the last one. If the window has not yet taken the
                    // earlier rows nothing is lost, as soFar contains them too.
                    rows->studies = soFar;
                    if (!rows->posted) {
                        rows->posted = true;
                        // Widgets may be used in the window's thread alone, so the call is queued
                        // there. Qt drops it if the window is destroyed before it runs.
                        QMetaObject::invokeMethod(this, showRows, Qt::QueuedConnection);
                    }
                });
        });
    if (!done) {
        // The rows done stay, without fitted orders.
        std::size_t rowsDone = 0;
        // Counted from studies_, which is what the table shows. The total is one row for each
        // count in each combination: 7 counts with 2 combinations make 14.
        for (const study::TStudy& s : studies_) {
            rowsDone += s.rows.size();
        }
        problem_->setText(tr("The study was cancelled after %1 of %2 node counts.")
                              .arg(rowsDone)
                              .arg(counts.size() * combinations.size()));
        problem_->show();
        return;
    }
    // Replaces the rows that came in along the way, since the finished studies also carry the
    // fitted orders.
    studies_ = std::move(result);
    showStudy();
}

QString TStudyWindow::ordersText() const {
    return orders_->text();
}

QString TStudyWindow::noteText() const {
    return note_->text();
}

QString TStudyWindow::problemText() const {
    return problem_->text();
}

// The constructor fills an entry for each method in kMethods, so the pointer is set for all of
// those.
QCheckBox* TStudyWindow::methodBox(methods::TMethod method) const {
    return methodBoxes_[static_cast<std::size_t>(method)];
}

QCheckBox* TStudyWindow::arithmeticBox(methods::TArithmetic arithmetic) const {
    return arithmeticBoxes_[static_cast<std::size_t>(arithmetic)];
}

// Rebuilds the table, the text of the orders and the chart from studies_ alone, so it can be
// called at any time in the window's thread: during a run, after it, on a change of language, or
// with no study yet.
void TStudyWindow::showStudy() {
    // Spans belong to positions, not to items. One left from a failed row of the last fill would
    // cover the cells of whatever row now stands there.
    table_->clearSpans();
    std::size_t rows = 0;
    for (const study::TStudy& s : studies_) {
        rows += s.rows.size();
    }
    // Euler in extended alone: the table of the one study, without the two last columns.
    const bool one = studies_.size() == 1 && studies_[0].method == methods::TMethod::Euler &&
                     studies_[0].arithmetic == methods::TArithmetic::Extended;
    // No study at all also counts as not one, so the empty table starts with all ten columns.
    table_->setColumnCount(one ? 8 : 10);
    QStringList headers{QStringLiteral("n"),
                        QStringLiteral("h"),
                        tr("y1 \u2212 2x at b"),
                        tr("y2 \u2212 e^x at b"),
                        QStringLiteral("M1 = max |y1 \u2212 2x|"),
                        QStringLiteral("M2 = max |y2 \u2212 e^x|"),
                        tr("order y1"),
                        tr("order y2"),
                        tr("method"),
                        tr("arithmetic")};
    // The list is cut to the columns in use, which drops the method and arithmetic from the table
    // of a single study.
    table_->setHorizontalHeaderLabels(headers.mid(0, table_->columnCount()));
    table_->setRowCount(static_cast<int>(rows));
    const auto cell = [this](int r, int c, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        // Columns 0, 8 and 9 hold the count and names and stand to the left; the columns of
        // numbers between them stand to the right.
        item->setTextAlignment(c == 0 || c >= 8 ? Qt::AlignLeft | Qt::AlignVCenter
                                                : Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of the item and deletes the one that was in the cell, so
        // refilling does not leak.
        table_->setItem(r, c, item);
    };
    int r = 0;
    for (const study::TStudy& s : studies_) {
        for (const study::TStudyRow& row : s.rows) {
            cell(r, 0, CountText(row));
            if (!one) {
                cell(r, 8, MethodText(s.method));
                cell(r, 9, ArithmeticText(s.arithmetic));
            }
            if (!row.ok) {
                // Empty items come first: they clear numbers left by an earlier fill, and the item
                // in column 1 must exist before its text is set below.
                for (int c = 1; c < 8; ++c) {
                    cell(r, c, QString());
                }
                table_->item(r, 1)->setText(
                    QString::fromStdString(row.errorClass + ": " + row.errorMessage));
                table_->item(r, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                // The message runs across columns 1 to 7, and the method and arithmetic in 8 and 9
                // stay visible beside it.
                table_->setSpan(r, 1, 1, 7);
                ++r;
                continue;
            }
            cell(r, 1, StudyNumber(row.h));
            cell(r, 2, StudyNumber(row.e1));
            cell(r, 3, StudyNumber(row.e2));
            cell(r, 4, StudyNumber(row.m1));
            cell(r, 5, StudyNumber(row.m2));
            cell(r, 6, OrderText(row.order1));
            cell(r, 7, OrderText(row.order2));
            ++r;
        }
    }
    table_->resizeColumnsToContents();
    // Done once, when the first rows appear, so that later rows, studies and changes of language
    // keep the size the user has given the window.
    if (!fitted_ && !studies_.empty() && !studies_[0].rows.empty()) {
        fitted_ = true;
        fitToTable();
    }
    // Under a decimal comma the orders are parted by a semicolon: "y1 0,9930; y2 0,9811".
    const auto orders = [](const study::TStudy& s) {
        return QStringLiteral("y1 %1%2y2 %3")
            .arg(OrderText(s.fitted1), chart::ListSeparator(), OrderText(s.fitted2));
    };
    if (one) {
        orders_->setText(
            tr("Fitted order (least squares of ln M against ln |h|): %1").arg(orders(studies_[0])));
    } else {
        // With no studies the heading stands alone; otherwise each study adds a line of its own.
        QStringList lines{tr("Fitted order (least squares of ln M against ln |h|):")};
        for (const study::TStudy& s : studies_) {
            lines << tr("%1, %2: %3")
                         .arg(MethodText(s.method), ArithmeticText(s.arithmetic), orders(s));
        }
        orders_->setText(lines.join(QLatin1Char('\n')));
    }
    // The legend's rows carry the fitted orders, for a figure that stands on its own.
    const auto withOrder = [](const QString& label, const std::optional<double>& fitted) {
        // Without a fitted order the label stays bare; with one of 0.993 the row ends in "fitted
        // 0.993", in the window's number format.
        return (fitted ? tr("%1, fitted %2").arg(label, FittedOrderText(*fitted)) : label)
            .toStdString();
    };
    // Filled by position, so the order must follow the fields of TStudyChartTexts: title, m1, m2,
    // slope, undrawn. All are strings, and a swap would still compile.
    const TStudyChartTexts single{
        tr("Largest error against the step |h|").toStdString(),
        withOrder(QStringLiteral("M1 = max |y1 \u2212 2x|"),
                  studies_.empty() ? std::nullopt : studies_[0].fitted1),
        withOrder(QStringLiteral("M2 = max |y2 \u2212 e^x|"),
                  studies_.empty() ? std::nullopt : studies_[0].fitted2),
        tr("slope 1").toStdString(),
        tr("Values beyond the range of doubles are not drawn").toStdString()};
    TStudiesChartTexts several;
    several.title = single.title;
    // Takes withOrder by value, so the function does not depend on the local it came from.
    // Component 1 gets the order fitted to y1, any other the one fitted to y2.
    several.curve = [withOrder](const study::TStudy& s, int component) {
        return withOrder(tr("%1, %2, M%3")
                             .arg(MethodText(s.method), ArithmeticText(s.arithmetic))
                             .arg(component),
                         component == 1 ? s.fitted1 : s.fitted2);
    };
    several.slope = [](int order) { return tr("slope %1").arg(order).toStdString(); };
    // Both sets of texts are passed, as BuildStudiesChart itself decides which drawing applies. It
    // refills chart_ in place, so the pointer that the view holds stays valid.
    BuildStudiesChart(studies_, single, several, chart_);
}

} // namespace study_windows
