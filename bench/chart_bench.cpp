// The cost of solve runs through the node plotter into the chart model, and of painting the
// chart: one run into a fresh chart rising and falling, 100 successive default runs whose
// reference curves grow to 6.5 million points each, a repaint after one run and after the
// 100, and the memory held per point.
#include "chart/chart_view.h"
#include "core/plot_node.h"
#include "core/solve_command.h"
#include "figures.h"
#include "runtime/fpu.h"
#include "solver/euler.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <limits>
#include <malloc.h>
#include <memory>

namespace {

constexpr std::uint16_t kNodes = 65535;
constexpr int kRuns = 100;

void Solve(chart::TChart& chart, long double a, long double b) {
    core::SolveConverted(a, b, 2, kNodes, chart, chart.Series(0), chart.Series(1), core::PlotNode);
}

std::unique_ptr<chart::TChart> NewChart() {
    auto chart = std::make_unique<chart::TChart>();
    core::CreateChart1(*chart);
    return chart;
}

std::size_t Points(const chart::TChart& chart) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        n += chart.Series(i).Count();
    }
    return n;
}

void RunIntoFreshChart(benchmark::State& state, long double a, long double b) {
    for (auto _ : state) {
        state.PauseTiming();
        auto chart = NewChart();
        state.ResumeTiming();
        Solve(*chart, a, b);
        state.PauseTiming();
        chart.reset();
        state.ResumeTiming();
    }
}

void BM_RunAscending(benchmark::State& state) {
    RunIntoFreshChart(state, 1, 4);
}
BENCHMARK(BM_RunAscending)->Unit(benchmark::kMillisecond);

void BM_RunDescending(benchmark::State& state) {
    RunIntoFreshChart(state, 4, 1);
}
BENCHMARK(BM_RunDescending)->Unit(benchmark::kMillisecond);

// Filled by BM_HundredRuns: the fastest first and 100th run over its repetitions, the memory
// per point, and the chart after the last repetition's 100 runs.
double gFirstRunMs = std::numeric_limits<double>::infinity();
double gHundredthRunMs = std::numeric_limits<double>::infinity();
double gBytesPerPoint = 0;
double gWorstRunMs = 0;
double gMeanRunMs = 0;
int gWorstRun = 0;
std::unique_ptr<chart::TChart> gHundredRuns;

// Memory in use: the heap's small blocks, the large ones that the allocator maps on their
// own, and the slabs of the points' chunks.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + chart::detail::Segment::BytesMapped();
}

void BM_HundredRuns(benchmark::State& state) {
    for (auto _ : state) {
        gHundredRuns.reset();
        const std::size_t heapBefore = HeapInUse();
        auto chart = NewChart();
        double total = 0;
        for (int run = 1; run <= kRuns; ++run) {
            const auto start = std::chrono::steady_clock::now();
            Solve(*chart, 1, 4);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            total += ms;
            if (ms > gWorstRunMs) {
                gWorstRunMs = ms;
                gWorstRun = run;
            }
            if (run == 1) {
                gFirstRunMs = std::min(gFirstRunMs, ms);
            } else if (run == kRuns) {
                gHundredthRunMs = std::min(gHundredthRunMs, ms);
            }
        }
        const std::size_t heapAfter = HeapInUse();
        gBytesPerPoint = static_cast<double>(heapAfter - heapBefore) / Points(*chart);
        gMeanRunMs = total / kRuns;
        state.SetIterationTime(total / 1000);
        gHundredRuns = std::move(chart);
    }
    state.counters["points"] = static_cast<double>(Points(*gHundredRuns));
    state.counters["first_ms"] = gFirstRunMs;
    state.counters["hundredth_ms"] = gHundredthRunMs;
    state.counters["mean_ms"] = gMeanRunMs;
    state.counters["worst_ms"] = gWorstRunMs;
    state.counters["worst_run"] = gWorstRun;
}
BENCHMARK(BM_HundredRuns)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void Paint(benchmark::State& state, chart::TChart& chart) {
    TChartView view;
    view.resize(825, 353);
    view.setChart(&chart);
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PaintOneRun(benchmark::State& state) {
    auto chart = NewChart();
    Solve(*chart, 1, 4);
    Paint(state, *chart);
}
BENCHMARK(BM_PaintOneRun)->Unit(benchmark::kMillisecond);

void BM_PaintHundredRuns(benchmark::State& state) {
    Paint(state, *gHundredRuns);
}
BENCHMARK(BM_PaintHundredRuns)->Unit(benchmark::kMillisecond);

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
    const double ascending = reporter.Ns("BM_RunAscending");
    const double descending = reporter.Ns("BM_RunDescending");
    bench::PrintFigure("run_descending_over_ascending", ascending > 0 ? descending / ascending : 0);
    bench::PrintFigure("run_100th_over_1st", gFirstRunMs > 0 ? gHundredthRunMs / gFirstRunMs : 0);
    bench::PrintFigure("paint_ms_1_run", reporter.Ns("BM_PaintOneRun") / 1e6);
    bench::PrintFigure("paint_ms_100_runs", reporter.Ns("BM_PaintHundredRuns") / 1e6);
    bench::PrintFigure("bytes_per_point", gBytesPerPoint);
    gHundredRuns.reset();
    benchmark::Shutdown();
    return 0;
}
