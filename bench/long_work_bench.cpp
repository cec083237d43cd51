// SPDX-License-Identifier: MIT
// Long work as the window runs it: the CSV save of millions of points with and without its
// progress, and the default study in a thread of its own.
//
//   figure csv_save_ms_per_million_points          4 million points saved as the chart's menu
//                                                  saves them (the progress dialog's steps and
//                                                  the window's events included), per million
//   figure csv_save_ms_per_million_points_bare     the same save without the progress
//   figure csv_save_ms_per_million_points_1m       as the first, of 1 million points (the cost
//                                                  is linear when the two agree)
//   figure csv_save_wall_ms_per_million_points     as the first, in real time: with the wait
//                                                  for the disk, which on a busy machine
//                                                  varies by more than the progress costs
// The CSV figures but the last are the CPU time of the saving thread.
//   figure study_ms_default_worker                 the 14 rows of the default study run as the
//                                                  window runs them, in a thread of its own
//                                                  with the rows handed over (goal <= 50)
#include "chart/io/chart_export.h"
#include "chart/io/file_writer.h"
#include "chart/model/series.h"
#include "chart_main.h"
#include "dialogs/long_work.h"
#include "study/study.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

// One series of `points` points of a run's kind: X across [1, 4], Y = e^x, every digit used.
std::unique_ptr<chart::TChart> PointsChart(int points) {
    auto chart = std::make_unique<chart::TChart>();
    chart::TLineSeries& s = chart->AddSeries("Series2");
    for (int i = 0; i < points; ++i) {
        const double x = 1 + 3.0 * i / points;
        s.AddPoint(x, std::exp(x), chart::clTeeColor);
    }
    return chart;
}

void SaveCsv(benchmark::State& state, int points, bool withProgress) {
    const std::unique_ptr<chart::TChart> chart = PointsChart(points);
    QTemporaryDir dir;
    const QString path = dir.filePath("points.csv");
    for (auto _ : state) {
        if (withProgress) {
            dialogs::RunLongWork(nullptr, "Saving", [&](rt::TProgress& progress) {
                chart::WriteFile(path, [&](QIODevice& device) {
                    return chart::WriteCsv(*chart, device, nullptr, nullptr, &progress);
                });
            });
        } else {
            chart::WriteFile(path,
                             [&](QIODevice& device) { return chart::WriteCsv(*chart, device); });
        }
    }
}

void BM_CsvSave4M(benchmark::State& state) {
    SaveCsv(state, 4'000'000, true);
}
BENCHMARK(BM_CsvSave4M)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_CsvSaveBare4M(benchmark::State& state) {
    SaveCsv(state, 4'000'000, false);
}
BENCHMARK(BM_CsvSaveBare4M)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_CsvSave1M(benchmark::State& state) {
    SaveCsv(state, 1'000'000, true);
}
BENCHMARK(BM_CsvSave1M)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_StudyDefaultWorker(benchmark::State& state) {
    const std::vector<std::string> counts = study::DefaultNodeCounts();
    for (auto _ : state) {
        study::TStudy shown;
        study::TStudy result;
        dialogs::RunLongWorkInThread(nullptr, "Study", [&](rt::TProgress& progress) {
            rt::fpu::Initialise();
            result = study::RunStudy(
                "1", "4", "2", counts, U'.', methods::TMethod::Euler,
                methods::TArithmetic::Extended, &progress, [&](const study::TStudy& soFar) {
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(), [&shown, soFar] { shown = soFar; },
                        Qt::QueuedConnection);
                });
        });
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_StudyDefaultWorker)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return bench::RunChartBenchmarks(argc, argv, [](const bench::TFigureReporter& reporter) {
        bench::PrintFigure("csv_save_ms_per_million_points", reporter.CpuNs("BM_CsvSave4M") / 4e6);
        bench::PrintFigure("csv_save_ms_per_million_points_bare",
                           reporter.CpuNs("BM_CsvSaveBare4M") / 4e6);
        bench::PrintFigure("csv_save_ms_per_million_points_1m",
                           reporter.CpuNs("BM_CsvSave1M") / 1e6);
        bench::PrintFigure("csv_save_wall_ms_per_million_points",
                           reporter.Ns("BM_CsvSave4M") / 4e6);
        bench::PrintFigure("study_ms_default_worker", reporter.Ns("BM_StudyDefaultWorker") / 1e6);
    });
}
