// SPDX-License-Identifier: MIT
// TForm1: the window's creation, its solve command and its events.
#include "window/form/unit1.h"

#include "chart/widget/announcer.h"
#include "chart/widget/chart_view.h"
#include "core/chart1.h"
#include "core/method_comparison.h"
#include "core/solve_command.h"
#include "regional/decimal_separator.h"
#include "study_windows/explore_window.h"
#include "study_windows/node_table_window.h"
#include "study_windows/study_table.h"
#include "study_windows/study_window.h"
#include "ui_unit1.h"
#include "window/errors/error_display.h"
#include "window/form/bit_btn.h"
#include "window/form/chart1_view.h"
#include "window/form/form_keys.h"
#include "window/form/frame_restore.h"
#include "window/form/line_edit_accessible.h"
#include "window/form/menu_item_accessible.h"
#include "window/form/pictures.h"
#include "window/form/run_report.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <array>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <string>

namespace window {

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
    Form1 = this;
    struct TResetOnFailure {
        TForm1* form;
        bool done = false;
        ~TResetOnFailure() {
            if (!done && Form1 == form) {
                Form1 = nullptr;
            }
        }
    } reset{this};

    LoadPictures();
    // Before the first line edit or menu entry is read: every one of the program, of its
    // other windows too.
    InstallLineEditAccessibility();
    InstallMenuItemAccessibility();
    ui_->setupUi(this);
    Edit1 = ui_->Edit1;
    Edit2 = ui_->Edit2;
    Edit3 = ui_->Edit3;
    Edit4 = ui_->Edit4;
    Chart1 = ui_->Chart1;
    Button1 = ui_->Button1;
    BitBtn1 = ui_->BitBtn1;
    Label1 = ui_->Label1;
    Label2 = ui_->Label2;
    Label3 = ui_->Label3;

    core::CreateChart1(chart1_);
    Series1 = &chart1_.Series(0);
    Series2 = &chart1_.Series(1);
    Series3 = &chart1_.Series(2);
    Series4 = &chart1_.Series(3);
    Chart1->setChart(&chart1_);
    announcer_ = new chart::TAnnouncer(this);
    // Tab passes the chart by; the arrow keys from a button lead to it (form_keys.h).
    Chart1->setWayIn([] { return tr("From a button, the arrow keys lead to the chart."); });

    decimalSeparator_ = regional::SystemDecimalSeparator();
    scaling_ = ScaleToScreen(*this, *ui_->Client);
    frame_ = std::make_unique<TFrameRestore>(*this, scaling_.designedFrame);
    // Any text of any length can be typed or pasted; Qt's default would cut it at 32767.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4}) {
        edit->setMaxLength(std::numeric_limits<int>::max());
    }
    // The windows of the study, from the chart's menu.
    Chart1->addMenuEntry([] { return tr("Con&vergence study\u2026"); },
                         [this] { openStudyWindow(); });
    Chart1->addMenuEntry([] { return tr("&Table of nodes\u2026"); },
                         [this] { openNodeTableWindow(); });
    Chart1->addMenuEntry([] { return tr("E&xplore n\u2026"); }, [this] { openExploreWindow(); });
    Chart1->addMenuEntry([] { return tr("Cle&ar earlier points"); },
                         [this] { clearEarlierPoints(); });
    Chart1->addMenuEntry([] { return tr("Descriptive &names"); },
                         [this] { setDescriptiveNames(!descriptive_); },
                         [this] { return descriptive_; });
    if (StoredDescriptiveNames()) {
        setDescriptiveNames(true);
    }
    // The chart's "Compare methods": the other methods from the texts of the run shown.
    Chart1->setMethodComparer([this](chart::TComparedRuns& into) {
        if (nodeRun_) {
            core::CompareMethods(
                nodeRun_->texts, nodeRun_->separator,
                [](methods::TMethod m) { return study_windows::MethodText(m).toStdString(); },
                into);
        }
    });
    // The whole text of Edit1 is selected at start.
    Edit1->selectAll();

    new TFormKeys(*this, *ui_->Client, *ui_->ScrollBox);

    // The control that receives the focus is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && ui_->Client->isAncestorOf(now)) {
            scrollIntoView(now);
        }
    });

    reset.done = true;
}

TForm1::~TForm1() {
    // The windows read the chart and the edit boxes: they go first.
    delete study_.data();
    delete nodes_.data();
    delete explore_.data();
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    Chart1->setChart(nullptr);
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

namespace {

void BringForward(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

// The chart view of a window of the study, its handlers guarded as the main window's.
chart::TChartView* GuardedChartView(QWidget* parent) {
    return new TGuardedChartView(parent);
}

// A handler of such a window, its errors shown as the main window's are.
void GuardedHandler(const std::function<void()>& handler) {
    Guarded(handler);
}

} // namespace

std::array<std::string, 3> TForm1::intervalTexts() const {
    return {Edit1->text().toStdString(), Edit2->text().toStdString(), Edit3->text().toStdString()};
}

study_windows::TStudyWindow* TForm1::studyWindow() const {
    return study_;
}

study_windows::TNodeTableWindow* TForm1::nodeTableWindow() const {
    return nodes_;
}

void TForm1::openStudyWindow() {
    if (!study_) {
        study_ = new study_windows::TStudyWindow([this] { return intervalTexts(); },
                                                 [this] { return decimalSeparator_; },
                                                 GuardedChartView, this, GuardedHandler);
        study_->setDescriptiveNames(descriptive_);
    }
    study_->runStudy();
    BringForward(*study_);
}

void TForm1::openNodeTableWindow() {
    if (!nodes_) {
        nodes_ = new study_windows::TNodeTableWindow(
            chart1_, [this] { return decimalSeparator_; }, this);
        nodes_->setRun(nodeRun_);
    }
    nodes_->refresh();
    BringForward(*nodes_);
}

study_windows::TExploreWindow* TForm1::exploreWindow() const {
    return explore_;
}

void TForm1::openExploreWindow() {
    if (!explore_) {
        explore_ = new study_windows::TExploreWindow([this] { return intervalTexts(); },
                                                     [this] { return decimalSeparator_; },
                                                     GuardedChartView, this, GuardedHandler);
    }
    explore_->runNow();
    BringForward(*explore_);
}

void TForm1::setDescriptiveNames(bool on) {
    if (on != descriptive_) {
        descriptive_ = on;
        StoreDescriptiveNames(on);
    }
    ApplyChartNames(chart1_, descriptive_, runNames_);
    Chart1->chartSettingsChanged();
    if (study_) {
        study_->setDescriptiveNames(descriptive_);
    }
}

void TForm1::clearEarlierPoints() {
    core::ClearEarlierPoints(chart1_);
    Chart1->clearKeptRuns();
}

QScrollArea* TForm1::scrollBox() const {
    return ui_->ScrollBox;
}

void TForm1::scrollIntoView(QWidget* control) {
    QRect r(control->mapTo(ui_->Client, QPoint(0, 0)), control->size());
    const QSize view = ui_->ScrollBox->viewport()->size();
    const auto show = [](QScrollBar* bar, int first, int last, int room) {
        if (last >= bar->value() + room) {
            bar->setValue(last + 1 - room);
        }
        if (first < bar->value()) {
            bar->setValue(first);
        }
    };
    show(ui_->ScrollBox->horizontalScrollBar(), r.left(), r.right(), view.width());
    show(ui_->ScrollBox->verticalScrollBar(), r.top(), r.bottom(), view.height());
}

QList<QWidget*> TForm1::arrowOrder() const {
    return window::ArrowOrder(*this, *ui_->Client);
}

void TForm1::Button1Click(QObject* /*Sender*/) {
    // Whatever the run's end, the chart shows what it holds now, also behind an error box.
    // The table of nodes follows too.
    struct TRepaint {
        QWidget* chart;
        study_windows::TNodeTableWindow* nodes;
        ~TRepaint() {
            chart->update();
            if (nodes) {
                try {
                    nodes->refresh();
                } catch (const std::bad_alloc&) {
                    // Out of memory: the table stays as it could be left, and a destructor must
                    // not throw. The run's own error, where one ends it, says what matters;
                    // otherwise the box says this one once the handler is done.
                    if (std::uncaught_exceptions() == 0) {
                        PostCurrentException();
                    }
                }
            }
        }
    } repaint{Chart1, nodes_};

    const std::array<QLineEdit*, 4> edits{Edit1, Edit2, Edit3, Edit4};
    const core::TEditReader readEdit = [&edits](int index) -> std::string {
        return edits.at(static_cast<std::size_t>(index - 1))->text().toStdString();
    };
    // The texts converted as the command converts them; the view learns the count run and
    // whether the interval holds x = 0 once the run is sure to begin.
    const core::TRunValues v = core::ConvertRunTexts(readEdit, decimalSeparator_);
    solver::CheckEquationCount(v.m);
    Chart1->setRunShown(
        {v.n, study_windows::HoldsZero(v.a, v.b) ? study_windows::ZeroNote() : QString()});
    nodeRun_ = study_windows::TNodeTableModel::TRunTexts{
        {readEdit(1), readEdit(2), readEdit(3), readEdit(4)}, decimalSeparator_};
    if (nodes_) {
        nodes_->setRun(nodeRun_);
    }
    runNames_ = {v.n, std::nullopt};
    try {
        runNames_.h = static_cast<double>(solver::Step(v.a, v.b, v.n));
    } catch (const rt::EMathError&) {
        // No step (n = 0): the run itself reports its error, after emptying the series.
        rt::fpu::ClearFlags();
    }
    if (descriptive_) {
        ApplyChartNames(chart1_, true, runNames_);
    }
    core::SolveConverted(v.a, v.b, v.m, v.n, chart1_, *Series1, *Series2, core::PlotNode);
}

void TForm1::button1Clicked() {
    Guarded([this] {
        // A screen reader hears what the run drew: once it is done, or, where an error ends it,
        // before the error box comes up and speaks the error; from the control it presents,
        // which need not be Button1.
        struct TAnnounce {
            TForm1* form;
            int run;
            bool failed = true;
            ~TAnnounce() {
                AnnounceRun(ReportControl(*form, *form->Button1), *form->announcer_, run, failed,
                            *form->Series1, *form->Series2);
            }
        } announce{this, ++runs_};
        Button1Click(Button1);
        announce.failed = false;
    });
}

bool TForm1::event(QEvent* event) {
    return Guarded(false, [&] { return handleEvent(event); });
}

bool TForm1::handleEvent(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LocaleChange) {
        decimalSeparator_ = regional::SystemDecimalSeparator();
    }
    if (frame_) { // not yet while the layout is being built
        frame_->Handle(*event);
    }
    return handled;
}

} // namespace window
