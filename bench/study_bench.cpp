// SPDX-License-Identifier: MIT
// The study of the method: the convergence study of the default list, and the opening of the
// table of nodes of the longest run.
//
//   figure study_ms_default            the 14 rows of 8, 16, ..., 32768, 65535 (goal <= 50)
//   figure node_table_open_ms_65535    the table of a run of 65535 steps made, its own run
//                                      of the texts made, shown and painted once (goal <= 50)
//   figure study_ms_all_methods_extended  the 14 rows of each of Euler, Heun, Midpoint and RK4
//                                      in extended (goal <= 60)
//   figure compare_methods_ms_65535    the chart's "Compare methods" for a run of 65535 steps:
//                                      Heun, Midpoint and RK4 in extended, their curves copied
#include "chart_main.h"
#include "core/chart1.h"
#include "core/method_comparison.h"
#include "core/plot_node.h"
#include "solver/euler.h"
#include "study/study.h"
#include "study_windows/node_table_window.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

void BM_StudyDefault(benchmark::State& state) {
    const std::vector<std::string> counts = study::DefaultNodeCounts();
    for (auto _ : state) {
        study::TStudy s = study::RunStudy("1", "4", "2", counts, U'.');
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_StudyDefault)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_NodeTableOpen65535(benchmark::State& state) {
    chart::TChart chart;
    core::CreateChart1(chart);
    solver::TVector y, f;
    solver::SetInitialState(y, 1);
    solver::EulerSolve(y, f, 2, 1, 4, 65535, chart, core::PlotNode);
    for (auto _ : state) {
        study_windows::TNodeTableWindow window(chart, [] { return U'.'; });
        // The run's own extended values, as the window shows them after a click.
        window.setRun(study_windows::TNodeTableModel::TRunTexts{{"1", "4", "2", "65535"}, U'.'});
        window.refresh();
        window.resize(900, 520);
        window.show();
        QApplication::processEvents();
        const QPixmap picture = window.grab();
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_NodeTableOpen65535)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_StudyAllMethodsExtended(benchmark::State& state) {
    const std::vector<std::string> counts = study::DefaultNodeCounts();
    std::vector<study::TCombination> all;
    for (methods::TMethod method : methods::kMethods) {
        all.push_back({method, methods::TArithmetic::Extended});
    }
    for (auto _ : state) {
        std::vector<study::TStudy> s = study::RunStudies("1", "4", "2", counts, U'.', all);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_StudyAllMethodsExtended)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_CompareMethods65535(benchmark::State& state) {
    const std::array<std::string, 4> texts{"1", "4", "2", "65535"};
    for (auto _ : state) {
        chart::TComparedRuns runs;
        core::CompareMethods(
            texts, U'.', [](methods::TMethod m) { return methods::MethodName(m); }, runs);
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(BM_CompareMethods65535)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return bench::RunChartBenchmarks(argc, argv, [](const bench::TFigureReporter& reporter) {
        bench::PrintFigure("study_ms_default", reporter.Ns("BM_StudyDefault") / 1e6);
        bench::PrintFigure("node_table_open_ms_65535", reporter.Ns("BM_NodeTableOpen65535") / 1e6);
        bench::PrintFigure("study_ms_all_methods_extended",
                           reporter.Ns("BM_StudyAllMethodsExtended") / 1e6);
        bench::PrintFigure("compare_methods_ms_65535", reporter.Ns("BM_CompareMethods65535") / 1e6);
    });
}
