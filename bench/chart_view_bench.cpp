// SPDX-License-Identifier: MIT
// The cost of what the chart view draws while the mouse moves: a frame of a zoom drag (the
// cached picture and the rectangle) and a frame of hovering (the cached picture and the
// readout), against painting the whole picture, over the chart of 100 default runs.
#include "chart/chart_painter.h"
#include "chart/chart_view.h"
#include "core/plot_node.h"
#include "figures.h"
#include "runtime/fpu.h"
#include "solver/euler.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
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

void Send(TChartView& view, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// The view of Chart1's size on the chart of 100 runs, rendered once.
struct ViewOfHundredRuns {
    TChartView view;
    QImage image;

    ViewOfHundredRuns() {
        view.resize(825, 353);
        view.setChart(&HundredRuns());
        image = QImage(view.size(), QImage::Format_RGB32);
        view.render(&image);
    }
};

void BM_FullPicture(benchmark::State& state) {
    ViewOfHundredRuns fixture;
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
    ViewOfHundredRuns fixture;
    TChartView& view = fixture.view;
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
    ViewOfHundredRuns fixture;
    TChartView& view = fixture.view;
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rt::fpu::Initialise();
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double full = reporter.Ns("BM_FullPicture");
    bench::PrintFigure("paint_ms_full_picture_100_runs", full / 1e6);
    bench::PrintFigure("zoom_drag_frame_over_full_picture",
                       full > 0 ? reporter.Ns("BM_ZoomDragFrame") / full : 0);
    bench::PrintFigure("hover_frame_over_full_picture",
                       full > 0 ? reporter.Ns("BM_HoverFrame") / full : 0);
    benchmark::Shutdown();
    return 0;
}
