// SPDX-License-Identifier: MIT
// The window "Explore n…": one change of n, its run and the paint of its chart.
//
//   figure explore_frame_ms_65535   one slider change at n = 65535: the run of the window's
//                                   report into its chart, and the chart painted (goal <= 16)
//   figure explore_frame_ms_500     the same at n = 500 (goal <= 4)
#include "chart/widget/chart_view.h"
#include "chart_main.h"
#include "study_windows/explore_window.h"

#include <QApplication>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace {

void Frame(benchmark::State& state, std::uint16_t n) {
    study_windows::TExploreWindow window(
        [] {
            return std::array<std::string, 3>{"1", "4", "2"};
        },
        [] { return U'.'; });
    window.resize(860, 640);
    window.show();
    QApplication::processEvents();
    window.setNodeCount(n);
    window.chartView()->repaint();
    for (auto _ : state) {
        window.runNow();
        window.chartView()->repaint();
    }
    benchmark::DoNotOptimize(window.run().nodes.data());
}

void BM_ExploreFrame65535(benchmark::State& state) {
    Frame(state, 65535);
}
BENCHMARK(BM_ExploreFrame65535)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_ExploreFrame500(benchmark::State& state) {
    Frame(state, 500);
}
BENCHMARK(BM_ExploreFrame500)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return bench::RunChartBenchmarks(argc, argv, [](const bench::TFigureReporter& reporter) {
        bench::PrintFigure("explore_frame_ms_65535", reporter.Ns("BM_ExploreFrame65535") / 1e6);
        bench::PrintFigure("explore_frame_ms_500", reporter.Ns("BM_ExploreFrame500") / 1e6);
    });
}
