// SPDX-License-Identifier: MIT
// The main of the chart benchmark programs: their set-up, every benchmark, then their figures.
#pragma once

#include "chart/model/large_arrays.h"
#include "figures.h"
#include "runtime/fpu.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <utility>

namespace bench {

// Runs every benchmark of the program under a QApplication, on the offscreen platform unless
// QT_QPA_PLATFORM names another, in the program's floating-point environment and with
// the heap tuned as in the program (chart::TuneHeap); then calls printFigures(reporter),
// which prints the program's figure lines from the times the reporter kept.
template <class PrintFigures>
int RunChartBenchmarks(int argc, char** argv, PrintFigures&& printFigures) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rt::fpu::Initialise();
    chart::TuneHeap();
    TFigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printFigures(std::as_const(reporter));
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
