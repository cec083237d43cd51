// SPDX-License-Identifier: MIT
// The cost of solve runs through the node plotter into the chart model, and of painting the
// chart: one run into a fresh chart rising and falling, against the same arithmetic as a plain
// loop that writes its points into arrays; 100 successive default runs whose reference curves
// grow to 6.5 million points each; a repaint after one run and after the 100; and the memory
// held per point.
#include "chart/render/chart_painter.h"
#include "chart/widget/chart_view.h"
#include "core/plot_node.h"
#include "core/solve_command.h"
#include "figures.h"
#include "runtime/fpu.h"
#include "solver/euler.h"
#include "whole_picture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <limits>
#include <malloc.h>
#include <memory>
#include <vector>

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

// The least that a run can cost: the same kNodes Euler steps from a = 1 to b = 4 in extended
// precision without any fault test, the program's exponential once per node, and the node's
// four points written as doubles into arrays allocated beforehand.
void BM_PlainLoop(benchmark::State& state) {
    std::vector<double> xs[4], ys[4];
    for (int s = 0; s < 4; ++s) {
        xs[s].assign(kNodes + 1, 0.0);
        ys[s].assign(kNodes + 1, 0.0);
    }
    for (auto _ : state) {
        const long double a = 1;
        const long double b = 4;
        const long double h = (b - a) / kNodes;
        long double x = a;
        long double y1 = 2 * a;
        long double y2 = rt::fpu::ExpCore(a);
        for (std::size_t k = 0;; ++k) {
            const long double e = rt::fpu::ExpCore(x);
            const double dx = static_cast<double>(x);
            xs[0][k] = dx;
            ys[0][k] = static_cast<double>(y1);
            xs[1][k] = dx;
            ys[1][k] = static_cast<double>(y2);
            xs[2][k] = dx;
            ys[2][k] = static_cast<double>(2 * x);
            xs[3][k] = dx;
            ys[3][k] = static_cast<double>(e);
            if (k == kNodes) {
                break;
            }
            const long double f1 = e * y1 / (x * y2);
            const long double f2 = 2 * y1 + y2 - 4 * x;
            y1 = h * f1 + y1;
            y2 = h * f2 + y2;
            x = x + h;
        }
        benchmark::DoNotOptimize(xs[3].data());
        benchmark::DoNotOptimize(ys[3].data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

// Filled by BM_HundredRuns: the CPU time of the runs measured one by one, the ratios of the
// 100th, the worst and the mean run to the first of the same repetition (the least of each
// over the repetitions), the page faults of the last repetition's worst run, the memory per
// point, and the chart after the last repetition's 100 runs.
double gFirstRunMs = std::numeric_limits<double>::infinity();
double gHundredthOverFirst = std::numeric_limits<double>::infinity();
double gWorstOverFirst = std::numeric_limits<double>::infinity();
double gMeanOverFirst = std::numeric_limits<double>::infinity();
double gBytesPerPoint = 0;
double gWorstRunMs = 0;
double gMeanRunMs = 0;
int gWorstRun = 0;
long gWorstRunFaults = 0;
std::unique_ptr<chart::TChart> gHundredRuns;

// Memory in use: the heap's small blocks, the large ones that the allocator maps on their own,
// and the large arrays of points, which the chart maps itself.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + chart::MappedArrayBytes();
}

void BM_HundredRuns(benchmark::State& state) {
    for (auto _ : state) {
        gHundredRuns.reset();
        const std::size_t heapBefore = HeapInUse();
        auto chart = NewChart();
        double total = 0;
        double first = 0;
        double worst = 0;
        int worstRun = 0;
        long worstFaults = 0;
        double hundredth = 0;
        for (int run = 1; run <= kRuns; ++run) {
            const bench::TCost cost = bench::Measure([&] { Solve(*chart, 1, 4); });
            const double ms = cost.ms;
            total += ms;
            if (ms > worst) {
                worst = ms;
                worstRun = run;
                worstFaults = cost.faults;
            }
            if (run == 1) {
                first = ms;
            } else if (run == kRuns) {
                hundredth = ms;
            }
        }
        const std::size_t heapAfter = HeapInUse();
        gBytesPerPoint = static_cast<double>(heapAfter - heapBefore) / Points(*chart);
        gFirstRunMs = std::min(gFirstRunMs, first);
        gHundredthOverFirst = std::min(gHundredthOverFirst, hundredth / first);
        gWorstOverFirst = std::min(gWorstOverFirst, worst / first);
        gMeanOverFirst = std::min(gMeanOverFirst, total / kRuns / first);
        gWorstRunMs = worst;
        gWorstRun = worstRun;
        gWorstRunFaults = worstFaults;
        gMeanRunMs = total / kRuns;
        state.SetIterationTime(total / 1000);
        gHundredRuns = std::move(chart);
    }
    state.counters["points"] = static_cast<double>(Points(*gHundredRuns));
    state.counters["first_ms"] = gFirstRunMs;
    state.counters["mean_ms"] = gMeanRunMs;
    state.counters["worst_ms"] = gWorstRunMs;
    state.counters["worst_run"] = gWorstRun;
    state.counters["worst_faults"] = static_cast<double>(gWorstRunFaults);
}
BENCHMARK(BM_HundredRuns)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PaintOneRun(benchmark::State& state) {
    auto chart = NewChart();
    Solve(*chart, 1, 4);
    bench::PaintWholePicture(state, *chart);
}
BENCHMARK(BM_PaintOneRun)->Unit(benchmark::kMillisecond);

void BM_PaintHundredRuns(benchmark::State& state) {
    bench::PaintWholePicture(state, *gHundredRuns);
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
    chart::TuneHeap();
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ascending = reporter.Ns("BM_RunAscending");
    const double descending = reporter.Ns("BM_RunDescending");
    bench::PrintFigure("run_descending_over_ascending", ascending > 0 ? descending / ascending : 0);
    const double plain = reporter.CpuNs("BM_PlainLoop");
    bench::PrintFigure("run_over_limit", plain > 0 ? reporter.CpuNs("BM_RunAscending") / plain : 0);
    bench::PrintFigure("run_100th_over_1st", gHundredthOverFirst);
    bench::PrintFigure("run_worst_over_1st", gWorstOverFirst);
    bench::PrintFigure("run_mean_over_1st", gMeanOverFirst);
    bench::PrintFigure("paint_ms_1_run", reporter.Ns("BM_PaintOneRun") / 1e6);
    bench::PrintFigure("paint_ms_100_runs", reporter.Ns("BM_PaintHundredRuns") / 1e6);
    bench::PrintFigure("bytes_per_point", gBytesPerPoint);
    gHundredRuns.reset();
    benchmark::Shutdown();
    return 0;
}
