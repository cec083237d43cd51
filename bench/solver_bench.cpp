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
BENCHMARK(BM_EulerSolveChecked)->Unit(benchmark::kMillisecond);

// The same operations in plain long double with one exponential per step, nothing checked.
void BM_EulerUnchecked(benchmark::State& state) {
    for (auto _ : state) {
        long double y1 = 2.0L, y2 = rt::fpu::ExpCore(1.0L);
        const long double a = 1.0L, b = 4.0L;
        const long double h = (b - a) / kNodes;
        long double x = a;
        long double sum = y1 + y2 + x;
        for (std::uint16_t k = 0; k < kNodes; ++k) {
            const long double e = rt::fpu::ExpCore(x);
            const long double f1 = (e * y1) / (x * y2);
            const long double f2 = (y1 * 2 + y2) - x * 4;
            y1 = h * f1 + y1;
            y2 = h * f2 + y2;
            x = x + h;
            sum += y1 + y2 + x;
        }
        benchmark::DoNotOptimize(sum);
    }
    rt::fpu::ClearFlags();
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_EulerUnchecked)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    rt::fpu::Initialise();
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double checked = reporter.Ns("BM_EulerSolveChecked");
    const double unchecked = reporter.Ns("BM_EulerUnchecked");
    bench::PrintFigure("solver_ns_per_step", checked / kNodes);
    bench::PrintFigure("solver_checked_over_unchecked", unchecked > 0 ? checked / unchecked : 0);
    benchmark::Shutdown();
    return 0;
}
