// SPDX-License-Identifier: MIT
// The window "Explore n…": the run of the main window's a, b and m with a node count under a
// slider, and the Euler polygon step by step.
//
// The slider stops at 1, 2, 3, 5, 10, 20, … and 65535, the spin box beside it takes every n
// from 1 to 65535; either one re-runs EulerSolve into the window's own chart (y1, y2, 2x, e^x,
// the nodes marked where there are at most 200, the step and the largest errors in the title),
// which is then painted once. A run starts once the events at hand are handled and takes the
// newest n: a drag never queues runs behind it. The main window's chart is not touched.
//
// "First step", "Previous step", "Next step" and "All steps" (Alt+F, Alt+P, Alt+N, Alt+A in
// every language, and the keys of their captions in the language shown) show
// the polygon up to node k, the dashed tangents from node k over one h that the next step
// follows, and a panel with k, x_k, y_k, f(x_k, y_k), h·f and the error at node k in extended
// digits, which a screen reader hears at each step. Not modal; Escape closes it.
#pragma once

#include "chart/model/series.h"
#include "study/explore.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QShortcut;
class QSlider;
class QSpinBox;

namespace chart {
class TChartView;
}

namespace study_windows {

class TExploreWindow : public QWidget {
    Q_OBJECT

public:
    // As for the study: the texts a, b and m at the moment they are asked for, their decimal
    // separator, the maker of the chart view and the guard of the window's handlers.
    using TTextsReader = std::function<std::array<std::string, 3>()>;
    using TSeparatorReader = std::function<char32_t()>;
    using TGuard = std::function<void(const std::function<void()>& handler)>;
    using TChartViewFactory = std::function<chart::TChartView*(QWidget* parent)>;

    TExploreWindow(TTextsReader texts, TSeparatorReader separator,
                   const TChartViewFactory& makeView = {}, QWidget* parent = nullptr,
                   TGuard guard = {});
    ~TExploreWindow() override;

    // Sets n (the spin box and the nearest stop of the slider) and runs at once.
    void setNodeCount(std::uint16_t n);
    std::uint16_t nodeCount() const;
    // Runs the texts of now with the n of the spin box at once; a run asked for is then done.
    void runNow();
    // Whether a run waits for the events at hand to be handled.
    bool runPending() const { return runPending_; }
    // The runs made so far.
    int runCount() const { return runs_; }

    // Step by step: the node shown (nothing: all steps).
    std::optional<std::size_t> step() const { return step_; }
    void firstStep();
    void nextStep();
    void previousStep();
    void allSteps();

    const study::TExploreRun& run() const { return run_; }
    const chart::TChart& chart() const { return chart_; }
    chart::TChartView* chartView() const { return view_; }
    QSlider* slider() const { return slider_; }
    QSpinBox* spinBox() const { return spin_; }
    QLabel* panel() const { return panel_; }
    QPushButton* firstButton() const { return first_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* allButton() const { return all_; }
    QString panelText() const;
    QString problemText() const;

    // The positions of the tangent series in the window's chart (after Series1 to Series4).
    static constexpr std::size_t kTangent1 = 4;
    static constexpr std::size_t kTangent2 = 5;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    // A run of the newest n once the events at hand are handled; one at most waits.
    void requestRun();
    void guarded(const std::function<void()>& handler);
    // The chart and the panel for the run and the step shown.
    void showStep(bool announce);
    QString stepText() const;

    TTextsReader texts_;
    TSeparatorReader separator_;
    TGuard guard_;
    chart::TChart chart_;
    study::TExploreRun run_;
    std::optional<std::size_t> step_;
    bool runPending_ = false;
    int runs_ = 0;
    QLabel* inputs_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QSlider* slider_ = nullptr;
    QSpinBox* spin_ = nullptr;
    QPushButton* first_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* all_ = nullptr;
    // Alt+F, Alt+P, Alt+N, Alt+A, where the captions' own keys are others.
    QShortcut* stepKeys_[4] = {};
    QLabel* problem_ = nullptr;
    QLabel* panel_ = nullptr;
    chart::TChartView* view_ = nullptr;
};

// A value of a step as the panel shows it: every digit of the extended value (21 significant
// digits, which read back as the same value) in the locale's form, or "–".
QString ExtendedNumber(const std::optional<long double>& v);

} // namespace study_windows
