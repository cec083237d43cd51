// SPDX-License-Identifier: MIT
// The cost of the chart view's drawing, of the error view, of an SVG export and of a run.
//
// What the chart view draws while the mouse moves: a frame of a zoom drag (the cached picture and
// the rectangle) and a frame of hovering (the cached picture and the readout), against painting the
// whole picture, over the chart of 100 default runs; and the chart at any size: 1000 runs of 65535
// steps, each run timed as it is made, the whole picture of them against the picture of one run,
// and the frames of a wheel zooming in and out; the error view of one run of 65535 steps, made and
// painted; an SVG drawing of 100 runs; and one run into a chart that a view shows. The floor of
// a frame, the least that any plotter must do for one, measured in the same program run as the
// frames it is a floor of.
#include "chart/model/differences.h"
#include "chart/render/chart_painter.h"
#include "chart/widget/chart_view.h"
#include "chart_main.h"
#include "core/chart1.h"
#include "core/plot_node.h"
#include "core/solve_command.h"
#include "figures.h"
#include "runtime/fpu.h"
#include "solver/euler.h"
#include "whole_picture.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLine>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<chart::TChart> gChart;

chart::TChart& HundredRuns() {
    if (!gChart) {
        gChart = std::make_unique<chart::TChart>();
        core::CreateChart1(*gChart);
        for (int r = 0; r < 100; ++r) {
            gChart->Series(0).Clear();
            gChart->Series(1).Clear();
            solver::TVector y, f;
            solver::SetInitialState(y, 1);
            solver::EulerSolve(y, f, 2, 1.0L, 4.0L, 65535, *gChart, core::PlotNode);
        }
    }
    return *gChart;
}

// The charts of one and of 1000 default runs of 65535 steps, made as the solve command makes
// them; the CPU time of the first of the 1000 runs and of the slowest, and the page faults of
// each.
std::unique_ptr<chart::TChart> gOneRun;
std::unique_ptr<chart::TChart> gThousandRuns;
double gFirstRunMs = 0;
double gWorstRunMs = 0;
long gFirstRunFaults = 0;
long gWorstRunFaults = 0;

void Solve(chart::TChart& chart) {
    core::SolveConverted(1.0L, 4.0L, 2, 65535, chart, chart.Series(0), chart.Series(1),
                         core::PlotNode);
}

chart::TChart& OneRun() {
    if (!gOneRun) {
        gOneRun = std::make_unique<chart::TChart>();
        core::CreateChart1(*gOneRun);
        Solve(*gOneRun);
    }
    return *gOneRun;
}

chart::TChart& ThousandRuns() {
    if (!gThousandRuns) {
        gThousandRuns = std::make_unique<chart::TChart>();
        core::CreateChart1(*gThousandRuns);
        for (int r = 0; r < 1000; ++r) {
            const bench::TCost cost = bench::Measure([] { Solve(*gThousandRuns); });
            if (r == 0) {
                gFirstRunMs = cost.ms;
                gFirstRunFaults = cost.faults;
            }
            if (cost.ms > gWorstRunMs) {
                gWorstRunMs = cost.ms;
                gWorstRunFaults = cost.faults;
            }
        }
    }
    return *gThousandRuns;
}

void Send(chart::TChartView& view, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// The view of Chart1's size on the chart of 100 runs, rendered once.
struct TViewOfHundredRuns {
    chart::TChartView view;
    QImage image;

    TViewOfHundredRuns() {
        view.resize(825, 353);
        view.setChart(&HundredRuns());
        image = QImage(view.size(), QImage::Format_RGB32);
        view.render(&image);
    }
};

void BM_FullPicture(benchmark::State& state) {
    TViewOfHundredRuns fixture;
    QImage& image = fixture.image;
    for (auto _ : state) {
        QPainter painter(&image);
        chart::PaintChart(painter, HundredRuns(), fixture.view.chartLayout());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FullPicture)->Unit(benchmark::kMillisecond);

// One frame per mouse move of a zoom drag, as the view paints it.
void BM_ZoomDragFrame(benchmark::State& state) {
    TViewOfHundredRuns fixture;
    chart::TChartView& view = fixture.view;
    QImage& image = fixture.image;
    const QPoint from = view.chartLayout().plot.center() - QPoint(100, 60);
    Send(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const QPoint to = from + QPoint(20 + step % 200, 20 + step % 100);
        ++step;
        Send(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    Send(view, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_ZoomDragFrame)->Unit(benchmark::kMillisecond);

// One frame per mouse move over the plot, with the readout.
void BM_HoverFrame(benchmark::State& state) {
    TViewOfHundredRuns fixture;
    chart::TChartView& view = fixture.view;
    QImage& image = fixture.image;
    const QPoint from = view.chartLayout().plot.center() - QPoint(200, 0);
    int step = 0;
    for (auto _ : state) {
        Send(view, QEvent::MouseMove, from + QPoint(step % 400, 0), Qt::NoButton, Qt::NoButton);
        ++step;
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_HoverFrame)->Unit(benchmark::kMillisecond);

void BM_FullPictureOneRun(benchmark::State& state) {
    bench::PaintWholePicture(state, OneRun());
}
BENCHMARK(BM_FullPictureOneRun)->Unit(benchmark::kMillisecond);

void BM_FullPictureThousandRuns(benchmark::State& state) {
    bench::PaintWholePicture(state, ThousandRuns());
    state.counters["first_run_ms"] = gFirstRunMs;
    state.counters["worst_run_ms"] = gWorstRunMs;
    state.counters["first_run_faults"] = static_cast<double>(gFirstRunFaults);
    state.counters["worst_run_faults"] = static_cast<double>(gWorstRunFaults);
}
BENCHMARK(BM_FullPictureThousandRuns)->Unit(benchmark::kMillisecond);

// One frame per notch of the wheel over the plot, as the view paints it: four notches in,
// then four out, and again.
void BM_WheelFrameThousandRuns(benchmark::State& state) {
    chart::TChartView view;
    view.resize(825, 353);
    view.setChart(&ThousandRuns());
    QImage image(view.size(), QImage::Format_RGB32);
    view.render(&image);
    const QPointF at = view.chartLayout().plot.center() + QPoint(120, 30);
    int notch = 0;
    for (auto _ : state) {
        const int delta = notch % 8 < 4 ? 120 : -120;
        ++notch;
        QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["zoomed"] = view.isZoomed() ? 1 : 0;
}
BENCHMARK(BM_WheelFrameThousandRuns)->Unit(benchmark::kMillisecond);

// The differences of Chart1's readout and error view.
const std::vector<chart::TReadoutDifference> kDifferences{{"y1 \u2212 2x", 0, 2},
                                                          {"y2 \u2212 e^x", 1, 3}};

// The error view of one run, painted whole (made once, as the view does after a run).
void BM_ErrorViewOneRun(benchmark::State& state) {
    chart::TChartView view;
    view.resize(825, 353);
    view.setChart(&OneRun());
    view.setReadoutDifferences(kDifferences);
    view.setErrorView(true);
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart::PaintChart(painter, view.shownChart(), view.chartLayout());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ErrorViewOneRun)->Unit(benchmark::kMillisecond);

// Making the error view's series of one run, as the first paint after a run does.
void BM_ErrorViewMadeOneRun(benchmark::State& state) {
    for (auto _ : state) {
        chart::TChart errors;
        chart::BuildDifferences(OneRun(), kDifferences, false, errors);
        benchmark::DoNotOptimize(errors.Series(1).Count());
    }
}
BENCHMARK(BM_ErrorViewMadeOneRun)->Unit(benchmark::kMillisecond);

// The SVG drawing of 100 runs, written to a file.
double gSvgBytes = 0;
void BM_SvgExportHundredRuns(benchmark::State& state) {
    TViewOfHundredRuns fixture;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.svg"));
    for (auto _ : state) {
        fixture.view.savePicture(path);
    }
    gSvgBytes = static_cast<double>(QFileInfo(path).size());
    state.counters["bytes"] = gSvgBytes;
}
BENCHMARK(BM_SvgExportHundredRuns)->Unit(benchmark::kMillisecond);

// One default run into a chart that a view shows, as in the program: the run asks for the
// chart to be repainted, and the view's handler takes the request. The reference series are
// emptied before each run, out of the timing, so that every run is the first into its series.
void BM_RunIntoShownChart(benchmark::State& state) {
    chart::TChart chart;
    core::CreateChart1(chart);
    chart::TChartView view;
    view.resize(825, 353);
    view.setChart(&chart);
    view.show();
    for (auto _ : state) {
        state.PauseTiming();
        chart.Series(2).Clear();
        chart.Series(3).Clear();
        // The repaint and the description that the last run asked for.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        Solve(chart);
    }
}
BENCHMARK(BM_RunIntoShownChart)->Unit(benchmark::kMillisecond);

// The floor of a frame: an image of the plot's size filled, and four aliased lines of one point
// per pixel column drawn on it with a cosmetic pen, as the painter hands its lines to QPainter,
// each of its own colour and rising across the plot as the curves of a default run do.
void BM_FrameFloor(benchmark::State& state) {
    chart::TChartView view;
    view.resize(825, 353);
    view.setChart(&OneRun());
    const QRect plot = view.chartLayout().plot;
    const int w = plot.width();
    const int h = plot.height();
    const QColor colours[4] = {Qt::red, Qt::blue, Qt::darkGreen, Qt::magenta};
    QList<QLine> lines[4];
    for (int c = 0; c < 4; ++c) {
        QPoint before;
        for (int col = 0; col < w; ++col) {
            const double t = static_cast<double>(col) / std::max(1, w - 1);
            const double rise = c % 2 == 0 ? t : (std::exp(3 * t) - 1) / (std::exp(3.0) - 1);
            const QPoint at(col,
                            static_cast<int>(std::lround((h - 1) * (1 - rise * (0.9 - 0.1 * c)))));
            if (col > 0) {
                lines[c].append(QLine(before, at));
            }
            before = at;
        }
    }
    QImage image(plot.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(image.rect(), Qt::white);
        for (int c = 0; c < 4; ++c) {
            painter.setPen(QPen(colours[c], 0));
            painter.drawLines(lines[c]);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["columns"] = w;
}
BENCHMARK(BM_FrameFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunChartBenchmarks(argc, argv, [](const bench::TFigureReporter& reporter) {
        const double full = reporter.Ns("BM_FullPicture");
        bench::PrintFigure("paint_ms_full_picture_100_runs", full / 1e6);
        bench::PrintFigure("zoom_drag_frame_over_full_picture",
                           full > 0 ? reporter.Ns("BM_ZoomDragFrame") / full : 0);
        bench::PrintFigure("hover_frame_over_full_picture",
                           full > 0 ? reporter.Ns("BM_HoverFrame") / full : 0);
        const double thousand = reporter.Ns("BM_FullPictureThousandRuns");
        const double one = reporter.Ns("BM_FullPictureOneRun");
        bench::PrintFigure("paint_ms_full_picture_1000_runs", thousand / 1e6);
        bench::PrintFigure("paint_1000_runs_over_1_run", one > 0 ? thousand / one : 0);
        bench::PrintFigure("wheel_frame_ms_1000_runs",
                           reporter.Ns("BM_WheelFrameThousandRuns") / 1e6);
        bench::PrintFigure("run_worst_ms_over_first_1000_runs",
                           gFirstRunMs > 0 ? gWorstRunMs / gFirstRunMs : 0);
        bench::PrintFigure("error_view_paint_ms_1_run_65535",
                           reporter.Ns("BM_ErrorViewOneRun") / 1e6);
        bench::PrintFigure("error_view_made_ms_1_run_65535",
                           reporter.Ns("BM_ErrorViewMadeOneRun") / 1e6);
        bench::PrintFigure("svg_export_ms_100_runs", reporter.Ns("BM_SvgExportHundredRuns") / 1e6);
        bench::PrintFigure("svg_export_bytes_100_runs", gSvgBytes);
        // Ratios to the floor of a frame measured in this run, which the machine's load
        // changes less than the times.
        const double floor = reporter.Ns("BM_FrameFloor");
        bench::PrintFigure("paint_1000_runs_over_floor", floor > 0 ? thousand / floor : 0);
        bench::PrintFigure("wheel_1000_runs_over_floor",
                           floor > 0 ? reporter.Ns("BM_WheelFrameThousandRuns") / floor : 0);
        bench::PrintFigure("paint_1_run_over_floor", floor > 0 ? one / floor : 0);
    });
}
