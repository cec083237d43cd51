// SPDX-License-Identifier: MIT
// The convergence study's window: its list, table, orders and chart.
#include "study_windows/study_window.h"

#include "chart/io/file_writer.h"
#include "chart/render/locale_number.h"
#include "chart/widget/chart_view.h"
#include "dialogs/file_dialog.h"
#include "study_windows/study_chart.h"
#include "study_windows/study_table.h"
#include "study_windows/table_copy.h"

#include <QEvent>
#include <QFileInfo>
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

namespace study_windows {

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
    std::snprintf(buffer, sizeof buffer, "%.10Lg", v);
    return chart::Localised(buffer);
}

QString OrderText(const std::optional<double>& order) {
    if (!order) {
        return QStringLiteral("\u2013");
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", *order);
    return chart::Localised(buffer);
}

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
        list += (list.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(n);
    }
    counts_->setText(list);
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
    table_->setTabKeyNavigation(false);
    EnableCopy(*table_, true);
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    orders_ = new QLabel(lower);
    orders_->setObjectName(QStringLiteral("FittedOrders"));
    orders_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    orders_->setFocusPolicy(Qt::TabFocus);
    lowerLayout->addWidget(orders_);
    view_ = makeView ? makeView(lower) : new chart::TChartView(lower);
    view_->setObjectName(QStringLiteral("StudyChart"));
    view_->setParent(lower);
    view_->setMinimumHeight(220);
    // Reached by Tab here: the chart has no other way in this window, and its menu key opens
    // the exports.
    view_->setFocusPolicy(Qt::TabFocus);
    // Its series are no runs: no error view, no runs to keep.
    view_->setRunEntries(false);
    view_->setLogarithmicX(true);
    view_->setLogarithmicY(true);
    view_->setChart(&chart_);
    lowerLayout->addWidget(view_, 1);
    splitter->addWidget(table_);
    splitter->addWidget(lower);
    layout->addWidget(splitter, 1);

    // A slot must not let an exception into Qt's frames: the owner's guard shows it.
    const auto guardedRun = [this] { guarded([this] { runStudy(); }); };
    connect(run_, &QPushButton::clicked, this, guardedRun);
    connect(counts_, &QLineEdit::returnPressed, this, guardedRun);
    connect(saveTable_, &QPushButton::clicked, this,
            [this] { guarded([this] { saveTableAs(); }); });
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    retranslate();
    resize(820, 640);
}

TStudyWindow::~TStudyWindow() {
    view_->setChart(nullptr);
}

void TStudyWindow::guarded(const std::function<void()>& handler) {
    if (guard_) {
        guard_(handler);
    } else {
        handler();
    }
}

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
    QString path = chooser_ ? chooser_(title, filter, proposed)
                            : dialogs::AskSaveFileName(this, title, filter, proposed);
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
    }
    saveTable(path);
}

void TStudyWindow::saveTable(const QString& path) const {
    chart::WriteFile(path, [this](QIODevice& device) { return WriteStudyCsv(study_, device); });
}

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
    const int above = inputs_->sizeHint().height() + run_->sizeHint().height() +
                      3 * layout()->spacing() + margins.top() + margins.bottom();
    int width = std::max(820, tableWidth + margins.left() + margins.right());
    int height = std::max(640, above + tableHeight + lowerHeight);
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        width = std::min(width, room.width());
        height = std::min(height, room.height());
    }
    resize(width, height);
    if (auto* splitter = qobject_cast<QSplitter*>(table_->parentWidget())) {
        splitter->setSizes({tableHeight, std::max(1, height - above - tableHeight)});
    }
}

void TStudyWindow::retranslate() {
    setWindowTitle(tr("Convergence study"));
    countsLabel_->setText(tr("&Node counts:"));
    counts_->setAccessibleName(tr("Node counts"));
    run_->setText(tr("&Run study"));
    saveTable_->setText(tr("Save table as &CSV\u2026"));
    table_->setAccessibleName(tr("Rows of the study"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("n"), QStringLiteral("h"), tr("y1 \u2212 2x at b"),
         tr("y2 \u2212 e^x at b"), QStringLiteral("M1 = max |y1 \u2212 2x|"),
         QStringLiteral("M2 = max |y2 \u2212 e^x|"), tr("order y1"), tr("order y2")});
    view_->setAccessibleName(tr("Largest error against the step"));
    showStudy();
}

void TStudyWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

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
    problem_->clear();
    problem_->hide();
    const std::array<std::string, 3> texts = texts_();
    study_ = study::RunStudy(texts[0], texts[1], texts[2], counts, separator_());
    inputs_->setText(tr("a = %1, b = %2, m = %3")
                         .arg(QString::fromStdString(texts[0]), QString::fromStdString(texts[1]),
                              QString::fromStdString(texts[2])));
    const QString note = IntervalNote(texts[0], texts[1], separator_());
    note_->setText(note.isEmpty() ? QString() : tr("Note: %1.").arg(note));
    note_->setVisible(!note.isEmpty());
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

void TStudyWindow::showStudy() {
    table_->clearSpans();
    table_->setRowCount(static_cast<int>(study_.rows.size()));
    const auto cell = [this](int r, int c, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                      : Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(r, c, item);
    };
    for (std::size_t i = 0; i < study_.rows.size(); ++i) {
        const study::TStudyRow& row = study_.rows[i];
        const int r = static_cast<int>(i);
        cell(r, 0, CountText(row));
        if (!row.ok) {
            for (int c = 1; c < 8; ++c) {
                cell(r, c, QString());
            }
            table_->item(r, 1)->setText(
                QString::fromStdString(row.errorClass + ": " + row.errorMessage));
            table_->item(r, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            table_->setSpan(r, 1, 1, 7);
            continue;
        }
        cell(r, 1, StudyNumber(row.h));
        cell(r, 2, StudyNumber(row.e1));
        cell(r, 3, StudyNumber(row.e2));
        cell(r, 4, StudyNumber(row.m1));
        cell(r, 5, StudyNumber(row.m2));
        cell(r, 6, OrderText(row.order1));
        cell(r, 7, OrderText(row.order2));
    }
    table_->resizeColumnsToContents();
    if (!fitted_ && !study_.rows.empty()) {
        fitted_ = true;
        fitToTable();
    }
    orders_->setText(tr("Fitted order (least squares of ln M against ln |h|): y1 %1, y2 %2")
                         .arg(OrderText(study_.fitted1), OrderText(study_.fitted2)));
    BuildStudyChart(study_,
                    {tr("Largest error against the step |h|").toStdString(),
                     QStringLiteral("M1 = max |y1 \u2212 2x|").toStdString(),
                     QStringLiteral("M2 = max |y2 \u2212 e^x|").toStdString(),
                     tr("slope 1").toStdString(),
                     tr("Values beyond the range of doubles are not drawn").toStdString()},
                    chart_);
}

} // namespace study_windows
