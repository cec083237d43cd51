// SPDX-License-Identifier: MIT
// The cost of one Euler step: the checked solver against the same arithmetic unchecked.
#include "figures.h"
#include "solver/euler.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::uint16_t kNodes = 65535;

void BM_EulerSolveChecked(benchmark::State& state) {
    for (auto _ : state) {
        solver::TVector y, f;
        solver::SetInitialState(y, 1.0L);
        long double sum = 0;
        solver::EulerSolve(y, f, 2, 1.0L, 4.0L, kNodes, 0,
                           [&sum](const solver::TVector& s, std::uint16_t, int, long double x) {
                               sum += s[1] + s[2] + x;
                           });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_EulerSolveChecked)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The same operations in plain long double with one exponential per step and the same node
// report, nothing checked: the state lives in a TVector as in the solver.
void BM_EulerUnchecked(benchmark::State& state) {
    for (auto _ : state) {
        solver::TVector y, f;
        long double sum = 0;
        auto report = [&sum](const solver::TVector& s, std::uint16_t, int, long double x) {
            sum += s[1] + s[2] + x;
        };
        const long double a = 1.0L, b = 4.0L;
        y[1] = a * 2;
        y[2] = rt::fpu::ExpCore(a);
        const long double h = (b - a) / kNodes;
        long double x = a;
        report(y, 2, 0, x);
        for (std::uint16_t k = 0; k < kNodes; ++k) {
            const long double e = rt::fpu::ExpCore(x);
            f[1] = (e * y[1]) / (x * y[2]);
            f[2] = (y[1] * 2 + y[2]) - x * 4;
            y[1] = h * f[1] + y[1];
            y[2] = h * f[2] + y[2];
            x = x + h;
            report(y, 2, 0, x);
        }
        benchmark::DoNotOptimize(sum);
    }
    rt::fpu::ClearFlags();
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_EulerUnchecked)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    rt::fpu::Initialise();
    bench::TFigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double checked = reporter.Ns("BM_EulerSolveChecked");
    const double unchecked = reporter.Ns("BM_EulerUnchecked");
    bench::PrintFigure("solver_ns_per_step", checked / kNodes);
    bench::PrintFigure("solver_checked_over_unchecked", unchecked > 0 ? checked / unchecked : 0);
    benchmark::Shutdown();
    return 0;
}
