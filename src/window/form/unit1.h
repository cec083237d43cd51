// SPDX-License-Identifier: MIT
// Unit1: the main window TForm1, and the global reference Form1 to the one window.
// The window is built from its stored layout (unit1.ui).
#pragma once

#include "chart/model/series.h"
#include "study_windows/node_table_model.h"
#include "window/form/density.h"
#include "window/form/descriptive_names.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace chart {
class TAnnouncer;
class TChartView;
} // namespace chart

namespace study_windows {
class TExploreWindow;
class TNodeTableWindow;
class TStudyWindow;
} // namespace study_windows

namespace Ui {
class TForm1;
}

namespace window {

class TFormKeys;
class TFrameRestore;
class TBitBtn;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls of the stored layout, which creates and owns them.
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    chart::TChartView* Chart1;
    QPushButton* Button1;
    TBitBtn* BitBtn1;
    // The four curves: positions 0 to 3 of the chart that Chart1 shows.
    chart::TLineSeries* Series1;
    chart::TLineSeries* Series2;
    chart::TLineSeries* Series3;
    chart::TLineSeries* Series4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;

    // The chart that Chart1 shows, with its four series; the window owns it.
    chart::TChart& chart1Model() { return chart1_; }

    // The decimal separator of the system's regional settings, taken at creation and again
    // whenever the system announces a change of its settings.
    char32_t decimalSeparator() const { return decimalSeparator_; }

    // The scroll box that fills the window and holds the controls at their stored positions.
    QScrollArea* scrollBox() const;

    // Scrolls the content so that control stands whole in view (its top left corner where
    // the control is larger than the view); the focus is followed so.
    void scrollIntoView(QWidget* control);

    // The controls in tab order, Chart1 included: the order in which the arrow keys move
    // the focus from a button.
    QList<QWidget*> arrowOrder() const;

    // How the layout was scaled to the screen: the height of "0" in the window font as
    // measured, and the factor (that height / 13) applied to the controls.
    int measuredTextHeight() const { return scaling_.measuredTextHeight; }
    double layoutScale() const { return scaling_.scale; }

    // Where the outer frame stands when the window is in its normal state, in Qt's logical
    // pixels: at the stored 192, 114 screen pixels, its stored 870 x 580 grown with the
    // controls within the screen's available area (FrameSize).
    QRect designedFrame() const { return scaling_.designedFrame; }

    // The windows of the chart's menu entries "Convergence study…" and "Table of nodes…",
    // made at their first opening and owned by the window; nullptr until then.
    study_windows::TStudyWindow* studyWindow() const;
    study_windows::TNodeTableWindow* nodeTableWindow() const;
    // Opens (or brings forward) the study of Edit1 to Edit3, run anew, and the table of the
    // nodes of the run shown.
    void openStudyWindow();
    void openNodeTableWindow();
    // The window of the menu entry "Explore n…", made at its first opening; nullptr until then.
    // Opening it runs the texts of now again with its n.
    study_windows::TExploreWindow* exploreWindow() const;
    void openExploreWindow();
    // "Clear earlier points": Series3 and Series4 keep only the points of the run shown, and
    // the kept runs go; the axes follow. Nothing asks, nothing undoes it.
    void clearEarlierPoints();
    // "Descriptive names" (descriptive_names.h), kept in the settings; off by default.
    bool descriptiveNames() const { return descriptive_; }
    void setDescriptiveNames(bool on);

public slots:
    // The solve command: one run from the four texts into the chart. Sender is not used.
    // Errors leave it as exceptions.
    void Button1Click(QObject* Sender);

private slots:
    // Button1's click as the stored layout binds it: runs Button1Click and shows its error; the
    // run's report (run_report.h) becomes Button1's accessible description.
    void button1Clicked();

protected:
    bool event(QEvent* event) override;

private:
    bool handleEvent(QEvent* event);
    // The texts of a, b and m (Edit1 to Edit3), as the windows of the study read them.
    std::array<std::string, 3> intervalTexts() const;

    chart::TChart chart1_;
    std::unique_ptr<Ui::TForm1> ui_;
    char32_t decimalSeparator_ = U'.';
    int runs_ = 0; // runs of Button1 so far
    TLayoutScaling scaling_;
    std::unique_ptr<TFrameRestore> frame_;
    QPointer<study_windows::TStudyWindow> study_;
    QPointer<study_windows::TNodeTableWindow> nodes_;
    // Speaks each run's report to a screen reader (announcer.h).
    chart::TAnnouncer* announcer_ = nullptr;
    QPointer<study_windows::TExploreWindow> explore_;
    bool descriptive_ = false;
    TRunNames runNames_; // the run shown, for its title
    // The texts of the run shown (of the last click that got past its conversions), for the
    // table of nodes' own run and the chart's "Compare methods"; empty before the first.
    std::optional<study_windows::TNodeTableModel::TRunTexts> nodeRun_;
};

// The one window, set when it is created.
extern TForm1* Form1;

} // namespace window
