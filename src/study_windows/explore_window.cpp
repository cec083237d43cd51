// SPDX-License-Identifier: MIT
// The window "Explore n…": its slider, spin box, steps, panel and chart.
#include "study_windows/explore_window.h"

#include "chart/render/locale_number.h"
#include "chart/widget/chart_view.h"
#include "core/chart1.h"
#include "core/plot_node.h"
#include "study_windows/study_window.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdio>
#include <limits>

namespace study_windows {

// Shows one solver run for a chosen node count and lets the user walk through it node by node. A
// change of slider or spin box queues a run; the run fills the chart and run_, and showStep then
// brings title, panel, buttons and tangents into line with them. The state that decides the
// picture is step_: empty means the whole polygon, a value k means the polygon cut off at node k.
// Stepping redraws from the nodes kept in run_, but going back to the whole polygon takes a new
// run, because the cut has emptied the series.
QString ExtendedNumber(const std::optional<long double>& v) {
    if (!v) {
        return QStringLiteral("\u2013");
    }
    char buffer[80];
    // max_digits10 significant digits are enough to tell any two long double values apart. For the
    // 80-bit type that is 21 digits, so with sign, point and exponent the text stays well inside
    // the buffer.
    std::snprintf(buffer, sizeof buffer, "%.*Lg", std::numeric_limits<long double>::max_digits10,
                  *v);
    return chart::Localised(buffer);
}

namespace {

// The tangents' colours: a darker red and blue than the curves they belong to (0x00BBGGRR).
constexpr chart::TColor kTangent1Colour = 0x000090;
constexpr chart::TColor kTangent2Colour = 0x900000;
// The nodes are marked up to this many.
constexpr std::size_t kMostMarkedNodes = 200;

} // namespace

// Builds the controls and connects them but makes no run; run_ keeps its default values until the
// first one.
TExploreWindow::TExploreWindow(TTextsReader texts, TSeparatorReader separator,
                               const TChartViewFactory& makeView, QWidget* parent, TGuard guard)
    : QWidget(parent, Qt::Window), texts_(std::move(texts)), separator_(std::move(separator)),
      guard_(std::move(guard)) {
    setObjectName(QStringLiteral("ExploreWindow"));
    core::CreateChart1(chart_);
    chart_.Series(0).Title = "y1";
    chart_.Series(1).Title = "y2";
    chart_.Series(2).Title = "2x";
    chart_.Series(3).Title = "e^x";
    // These come after the four series of CreateChart1. showStep finds them through kTangent1 and
    // kTangent2, so the order of the pairs has to agree with those constants.
    for (const auto& [name, colour] :
         {std::pair{"Tangent1", kTangent1Colour}, std::pair{"Tangent2", kTangent2Colour}}) {
        chart::TLineSeries& s = chart_.AddSeries(name);
        s.SeriesColor = colour;
        s.PointColour = colour;
        s.LinePen.Style = chart::psDash;
        s.ShowInLegend = false;
    }

    auto* layout = new QVBoxLayout(this);
    inputs_ = new QLabel(this);
    inputs_->setObjectName(QStringLiteral("ExploreInputs"));
    layout->addWidget(inputs_);

    auto* countRow = new QHBoxLayout;
    countLabel_ = new QLabel(this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("NodeCountSlider"));
    const std::vector<std::uint16_t>& stops = study::SliderNodeCounts();
    // A slider position is an index into the stops, not a node count.
    slider_->setRange(0, static_cast<int>(stops.size()) - 1);
    // Four stops make one decade, so a page step goes from 5 to 50, and the ticks fall on 1, 10,
    // 100 and so on.
    slider_->setPageStep(4);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(4);
    spin_ = new QSpinBox(this);
    spin_->setObjectName(QStringLiteral("NodeCount"));
    spin_->setRange(1, 65535);
    countLabel_->setBuddy(spin_);
    countRow->addWidget(countLabel_);
    countRow->addWidget(slider_, 1);
    countRow->addWidget(spin_);
    layout->addLayout(countRow);

    auto* stepRow = new QHBoxLayout;
    first_ = new QPushButton(this);
    first_->setObjectName(QStringLiteral("FirstStep"));
    previous_ = new QPushButton(this);
    previous_->setObjectName(QStringLiteral("PreviousStep"));
    next_ = new QPushButton(this);
    next_->setObjectName(QStringLiteral("NextStep"));
    all_ = new QPushButton(this);
    all_->setObjectName(QStringLiteral("AllSteps"));
    for (QPushButton* b : {first_, previous_, next_, all_}) {
        b->setAutoDefault(false);
        stepRow->addWidget(b);
    }
    stepRow->addStretch(1);
    layout->addLayout(stepRow);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("ExploreProblem"));
    problem_->setWordWrap(true);
    problem_->hide();
    layout->addWidget(problem_);

    view_ = makeView ? makeView(this) : new chart::TChartView(this);
    view_->setObjectName(QStringLiteral("ExploreChart"));
    // Makes the window the owner even where the factory did not use the parent it was given.
    view_->setParent(this);
    view_->setMinimumHeight(240);
    view_->setFocusPolicy(Qt::TabFocus);
    view_->setReadoutDifferences(core::Chart1Differences());
    view_->setReadoutNodeSeries({0, 1});
    view_->setChart(&chart_);
    layout->addWidget(view_, 1);

    panel_ = new QLabel(this);
    panel_->setObjectName(QStringLiteral("StepPanel"));
    panel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    panel_->setFocusPolicy(Qt::TabFocus);
    panel_->setTextFormat(Qt::PlainText);
    layout->addWidget(panel_);

    const std::uint16_t start = 5;
    // Both values are set before the signals are connected, so they queue no run.
    spin_->setValue(start);
    slider_->setValue(static_cast<int>(study::NearestSliderStop(start)));
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        const std::vector<std::uint16_t>& counts = study::SliderNodeCounts();
        // The spin box holds the count that a run reads. Its signal is blocked because this
        // handler already moves both controls and asks for the run.
        const QSignalBlocker block(spin_);
        spin_->setValue(counts.at(static_cast<std::size_t>(position)));
        requestRun();
    });
    connect(spin_, &QSpinBox::valueChanged, this, [this](int value) {
        // The block keeps a typed count from being rounded to a stop. Going from 20 to 7 moves the
        // slider to the stop 5 (7/5 = 1.4 is less than 10/7 = 1.43); if the slider signalled that,
        // its handler would write 5 over the 7.
        const QSignalBlocker block(slider_);
        slider_->setValue(
            static_cast<int>(study::NearestSliderStop(static_cast<std::uint16_t>(value))));
        requestRun();
    });
    connect(first_, &QPushButton::clicked, this, [this] { guarded([this] { firstStep(); }); });
    connect(previous_, &QPushButton::clicked, this,
            [this] { guarded([this] { previousStep(); }); });
    connect(next_, &QPushButton::clicked, this, [this] { guarded([this] { nextStep(); }); });
    connect(all_, &QPushButton::clicked, this, [this] { guarded([this] { allSteps(); }); });
    // The keys of the English captions in every language, so that a lecture's notes hold.
    const Qt::Key stepKeys[4] = {Qt::Key_F, Qt::Key_P, Qt::Key_N, Qt::Key_A};
    QPushButton* const stepButtons[4] = {first_, previous_, next_, all_};
    for (int i = 0; i < 4; ++i) {
        stepKeys_[i] = new QShortcut(QKeySequence(Qt::ALT | stepKeys[i]), this);
        QPushButton* button = stepButtons[i];
        // animateClick ends in the button's clicked signal, so the key takes the same guarded path
        // as the mouse.
        connect(stepKeys_[i], &QShortcut::activated, button, [button] {
            if (button->isEnabled()) {
                button->animateClick();
            }
        });
    }
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    retranslate();
    resize(860, 640);
}

// chart_ is a member and is destroyed before the QWidget base deletes its child widgets. The view
// outlives the chart for that while and must let go of it here.
TExploreWindow::~TExploreWindow() {
    view_->setChart(nullptr);
}

// Button clicks and queued runs pass through here. setNodeCount calls runNow directly, so what is
// thrown there reaches its caller.
void TExploreWindow::guarded(const std::function<void()>& handler) {
    if (guard_) {
        guard_(handler);
    } else {
        handler();
    }
}

void TExploreWindow::retranslate() {
    setWindowTitle(tr("Explore n"));
    countLabel_->setText(tr("&Steps n:"));
    slider_->setAccessibleName(tr("Number of steps n, in logarithmic stops"));
    spin_->setAccessibleName(tr("Number of steps n"));
    first_->setText(tr("&First step"));
    previous_->setText(tr("&Previous step"));
    next_->setText(tr("&Next step"));
    all_->setText(tr("&All steps"));
    first_->setAccessibleDescription(tr("Shows node 0 and the step from it"));
    // Where a caption's own key is the same, the caption's key does it (two would cancel out).
    QPushButton* const stepButtons[4] = {first_, previous_, next_, all_};
    for (int i = 0; i < 4; ++i) {
        if (stepKeys_[i]) {
            // mnemonic gives Alt with the letter after the ampersand: "&First step" yields Alt+F,
            // equal to the first shortcut, which is then switched off. A caption with another
            // letter, or none, leaves the shortcut on.
            stepKeys_[i]->setEnabled(QKeySequence::mnemonic(stepButtons[i]->text()) !=
                                     stepKeys_[i]->key());
        }
    }
    panel_->setAccessibleName(tr("Values of the step"));
    view_->setAccessibleName(tr("Euler polygon"));
    chart_.Series(kTangent1).Title = tr("next step, y1").toStdString();
    chart_.Series(kTangent2).Title = tr("next step, y2").toStdString();
    // Title, panel and problem text are put together in showStep, so they have to be made again in
    // the new language. Before the first run there is nothing to describe.
    if (runs_ > 0) {
        showStep(false);
    }
}

void TExploreWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

// Runs at once instead of queueing: both controls are blocked while they are set, and 0 becomes 1,
// the spin box's minimum. A queued run still waiting finds runPending_ cleared and does nothing.
void TExploreWindow::setNodeCount(std::uint16_t n) {
    {
        const QSignalBlocker blockSpin(spin_);
        const QSignalBlocker blockSlider(slider_);
        spin_->setValue(n < 1 ? 1 : n);
        slider_->setValue(static_cast<int>(study::NearestSliderStop(n)));
    }
    runNow();
}

std::uint16_t TExploreWindow::nodeCount() const {
    return static_cast<std::uint16_t>(spin_->value());
}

// Gathers changes into one run. However many stops the slider passes before the event loop gets to
// the queued call, the run happens once, with the count the spin box holds by then.
void TExploreWindow::requestRun() {
    if (runPending_) {
        return;
    }
    runPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested again because a direct runNow may have done the work since the call was
            // queued.
            if (runPending_) {
                guarded([this] { runNow(); });
            }
        },
        Qt::QueuedConnection);
}

void TExploreWindow::runNow() {
    // Cleared before anything that can throw. If it stayed set after an exception, requestRun
    // would return early from then on.
    runPending_ = false;
    const std::array<std::string, 3> texts = texts_();
    inputs_->setText(tr("a = %1, b = %2, m = %3")
                         .arg(QString::fromStdString(texts[0]), QString::fromStdString(texts[1]),
                              QString::fromStdString(texts[2])));
    ++runs_;
    study::RunExplore(texts[0], texts[1], texts[2], nodeCount(), separator_(), chart_, run_);
    // Keeps the step inside a shorter run: with step 40 shown, a change to n = 10 leaves nodes 0
    // to 10 and step_ becomes 10. A run without nodes is left to showStep, which drops the step.
    if (step_ && !run_.nodes.empty() && *step_ >= run_.nodes.size()) {
        step_ = run_.nodes.size() - 1;
    }
    showStep(false);
}

void TExploreWindow::firstStep() {
    if (run_.nodes.empty()) {
        return;
    }
    step_ = 0;
    showStep(true);
}

void TExploreWindow::nextStep() {
    if (run_.nodes.empty()) {
        return;
    }
    // Without a step, stepping forward begins at node 0; at the last node it stays there.
    step_ = step_ ? std::min(*step_ + 1, run_.nodes.size() - 1) : 0;
    showStep(true);
}

void TExploreWindow::previousStep() {
    if (run_.nodes.empty()) {
        return;
    }
    // Without a step, stepping back begins at the last node reported; at node 0 it stays there, as
    // the unsigned index must not go below zero.
    step_ = step_ ? (*step_ > 0 ? *step_ - 1 : 0) : run_.nodes.size() - 1;
    showStep(true);
}

void TExploreWindow::allSteps() {
    if (!step_) {
        return;
    }
    // Must come before the run, since showStep, called at its end, would cut the polygon again if
    // a step were still set. The run also reads the texts afresh, so changed inputs take effect
    // here.
    step_.reset();
    // Series1 and Series2 hold the polygon up to the node shown: the run makes them whole.
    runNow();
    // showStep leaves before its own announcement when no step is shown, so the new panel text is
    // announced from here.
    const QString text = panel_->text();
    QWidget* focus = QApplication::focusWidget();
    QWidget& control = focus && isAncestorOf(focus) ? *focus : *panel_;
    control.setAccessibleDescription(text);
    QAccessibleEvent again(&control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&again);
}

QString TExploreWindow::panelText() const {
    return panel_->text();
}

QString TExploreWindow::problemText() const {
    return problem_->text();
}

QString TExploreWindow::stepText() const {
    // step_ is read without a test: it must hold a value below the number of nodes, as showStep
    // makes sure before it calls this.
    const study::TExploreStep s = study::ExploreStep(run_, *step_);
    return tr("Step k = %1 of n = %2; h = %3\n"
              "x_k = %4\n"
              "y1 = %5;  y2 = %6\n"
              "f1(x_k, y_k) = %7;  f2(x_k, y_k) = %8\n"
              "h·f1 = %9;  h·f2 = %10\n"
              "y1 \u2212 2x = %11;  y2 \u2212 e^x = %12")
        .arg(s.k)
        .arg(run_.n)
        .arg(ExtendedNumber(run_.h), ExtendedNumber(s.x), ExtendedNumber(s.y1),
             ExtendedNumber(s.y2), ExtendedNumber(s.f1), ExtendedNumber(s.f2),
             ExtendedNumber(s.hf1), ExtendedNumber(s.hf2), ExtendedNumber(s.e1))
        .arg(ExtendedNumber(s.e2));
}

// Brings the window into line with run_ and step_. Runs and language changes pass false, so that
// only a move by the step buttons is announced to a screen reader.
void TExploreWindow::showStep(bool announce) {
    const chart::TChart::TRepaintBatch batch(chart_);
    chart::TLineSeries& t1 = chart_.Series(kTangent1);
    chart::TLineSeries& t2 = chart_.Series(kTangent2);
    t1.Clear();
    t2.Clear();
    // Counts the nodes of the whole run, not those up to the step shown: n = 199 gives 200 nodes
    // and is still marked, n = 200 is not.
    const bool marked = !run_.nodes.empty() && run_.nodes.size() <= kMostMarkedNodes;
    chart_.Series(0).Pointer.Visible = marked;
    chart_.Series(1).Pointer.Visible = marked;

    std::vector<std::string> title{
        tr("Euler, n = %1, h = %2").arg(run_.n).arg(StudyNumber(run_.h)).toStdString()};
    if (run_.ok) {
        title.push_back(tr("max |y1 \u2212 2x| = %1; max |y2 \u2212 e^x| = %2")
                            .arg(StudyNumber(run_.m1), StudyNumber(run_.m2))
                            .toStdString());
    }
    chart_.Title.Text = title;

    if (run_.ok || run_.converted) {
        problem_->clear();
        problem_->hide();
    }
    if (!run_.ok) {
        problem_->setText(run_.converted ? tr("The run ended after %1 of %2 steps: %3: %4")
                                               .arg(run_.nodes.empty() ? 0 : run_.nodes.size() - 1)
                                               .arg(run_.n)
                                               .arg(QString::fromStdString(run_.errorClass),
                                                    QString::fromStdString(run_.errorMessage))
                                         : tr("No run: %1: %2")
                                               .arg(QString::fromStdString(run_.errorClass),
                                                    QString::fromStdString(run_.errorMessage)));
        problem_->show();
    }

    const bool stepping = step_.has_value() && !run_.nodes.empty();
    t1.ShowInLegend = stepping;
    t2.ShowInLegend = stepping;
    for (QPushButton* b : {first_, previous_, next_}) {
        b->setEnabled(!run_.nodes.empty());
    }
    all_->setEnabled(stepping);
    // Series 0 and 1 are left as they are here and so must already hold the whole polygon; runNow
    // and allSteps see to that by running first.
    if (!stepping) {
        step_.reset();
        panel_->setText(
            run_.nodes.empty()
                ? QString()
                : tr("All %1 steps shown. “First step” follows them one by one.").arg(run_.n));
        view_->update();
        return;
    }
    // The polygon up to node k, narrowed as the node plotter narrows.
    const std::size_t k = *step_;
    chart::TLineSeries& s1 = chart_.Series(0);
    chart::TLineSeries& s2 = chart_.Series(1);
    s1.Clear();
    s2.Clear();
    // Node k is included, so step 0 draws a single point. The series for 2x and e^x are not cut
    // and keep showing the nodes ahead.
    for (std::size_t i = 0; i <= k; ++i) {
        const study::TExploreNode& node = run_.nodes[i];
        s1.AddPoint(static_cast<double>(node.x), static_cast<double>(node.y1),
                    core::TPlotNode::kColours[0]);
        s2.AddPoint(static_cast<double>(node.x), static_cast<double>(node.y2),
                    core::TPlotNode::kColours[1]);
    }
    const study::TExploreStep s = study::ExploreStep(run_, k);
    // Without a tangent, as at the last node of a full run, the two series stay empty from the
    // clearing above. With m = 1 the second tangent is level, because y2 is not advanced.
    if (s.tangent) {
        t1.AddPoint(static_cast<double>(s.x), static_cast<double>(s.y1), kTangent1Colour);
        t1.AddPoint(static_cast<double>(s.tangentX), static_cast<double>(s.tangentY1),
                    kTangent1Colour);
        t2.AddPoint(static_cast<double>(s.x), static_cast<double>(s.y2), kTangent2Colour);
        t2.AddPoint(static_cast<double>(s.tangentX), static_cast<double>(s.tangentY2),
                    kTangent2Colour);
    }
    const QString text = stepText();
    panel_->setText(text);
    if (announce) {
        // As the main window's run report: the focused control's description, then a change
        // of its name (which stays), so that a screen reader presents it again.
        QWidget* focus = QApplication::focusWidget();
        QWidget& control = focus && isAncestorOf(focus) ? *focus : *panel_;
        control.setAccessibleDescription(text);
        QAccessibleEvent again(&control, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&again);
    }
    view_->update();
}

} // namespace study_windows
