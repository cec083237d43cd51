// SPDX-License-Identifier: MIT
// The convergence study: how the error of the Euler method shrinks as the step shrinks.
//
// Each row is one run of EulerSolve from the texts a, b, m and one node count, converted as a
// click of "Решить систему" converts them, with the study's own node report in place of the
// chart: at every node, node 0 included, it takes e1 = y1 - 2x and e2 = y2 - e^x in extended
// precision, each operation checked, 2x and e^x computed as the node plotter computes them. A
// row keeps n, the step h, e1 and e2 at the last node and the largest |e1| and |e2| (M1, M2),
// or the error that ended its run; the observed order of a row is ln(M_prev / M) /
// ln(h_prev / h) against the row before it, and the fitted order is the least-squares slope of
// ln M against ln |h| over the rows that ran with M > 0 and h != 0.
#pragma once

#include "methods/methods.h"
#include "runtime/fpu.h"
#include "runtime/progress.h"
#include "solver/model.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace study {

// The most node counts that a study takes in the window.
inline constexpr std::size_t kMaxNodeCounts = 100;

// 8, 16, 32, ..., 32768 and 65535, as texts.
std::vector<std::string> DefaultNodeCounts();

// The study's node report: the errors against the exact solution at every node.
struct TErrorReport {
    long double e1 = 0; // y1 - 2x at the last node reported
    long double e2 = 0; // y2 - e^x there
    long double m1 = 0; // the largest |y1 - 2x|
    long double m2 = 0; // the largest |y2 - e^x|

    // Called by EulerSolve as report(y, m, chart, x); neither m nor the chart is read. The
    // operations are grouped with one test of the status word; after a fault they are done
    // again one by one, each checked, which throws the first one's error and stores nothing.
    template <class Chart>
    [[gnu::always_inline]] void operator()(const solver::TVector& y, std::uint16_t /*m*/,
                                           Chart& /*chart*/, long double x) {
        rt::fpu::TFencedArithmetic ar;
        long double inX = x;
        long double inY1 = y[1];
        long double inY2 = y[2];
        ar.In(inX);
        ar.In(inY1);
        ar.In(inY2);
        long double d1 = ar.Sub(inY1, solver::ExactY1(ar, inX));
        long double d2 = ar.Sub(inY2, solver::ExactY2(ar, inX));
        ar.Out(d1);
        ar.Out(d2);
        if (ar.Faulted()) [[unlikely]] {
            Checked(y, x, d1, d2);
        }
        e1 = d1;
        e2 = d2;
        m1 = std::fabs(d1) > m1 ? std::fabs(d1) : m1;
        m2 = std::fabs(d2) > m2 ? std::fabs(d2) : m2;
    }

private:
    [[gnu::cold, gnu::noinline]] static void Checked(const solver::TVector& y, long double x,
                                                     long double& d1, long double& d2);
};

// One row of the study.
struct TStudyRow {
    std::string nText; // the node count as given
    bool ok = false;   // the run ended normally; otherwise errorClass and errorMessage
    std::string errorClass;
    std::string errorMessage;
    std::uint16_t n = 0; // the count the run took (the low 16 bits)
    long double h = 0;
    long double e1 = 0, e2 = 0; // at the last node
    long double m1 = 0, m2 = 0; // the largest magnitudes
    // Against the row before: only where both ran, both M are above zero and the steps are
    // not zero and differ in size.
    std::optional<double> order1, order2;
    // The texts were converted (n and nTyped hold the count), also where the run then failed.
    bool converted = false;
    std::int32_t nTyped = 0; // the count as typed, before its low 16 bits are taken
};

struct TStudy {
    std::vector<TStudyRow> rows;
    // The method and the arithmetic of every row's run.
    methods::TMethod method = methods::TMethod::Euler;
    methods::TArithmetic arithmetic = methods::TArithmetic::Extended;
    // Nothing with fewer than two rows that ran with M > 0 and h != 0, or where all of those
    // have one |h|.
    std::optional<double> fitted1, fitted2;
};

// The study of the texts a, b, m (Edit1 to Edit3) with each node count text in order,
// decimalSeparator as for a click. Every row runs, whatever the others gave; no chart is
// touched. The floating-point flags are left clear. The runs are those of the method in the
// arithmetic (methods::Solve; EulerSolve in extended by default); the errors are always taken
// in extended from the run's values widened exactly, and h is the run's own, widened.
//
// With a progress, each row is a step of it, and a run looks every 4096 nodes whether the
// study is to stop (rt::ECancelled, the rows so far dropped). `rowDone`, where given, sees the
// study after each row, its rows so far without the fitted orders. Both are called in the
// study's thread, which may be a thread of its own (with the environment of rt::fpu set there).
TStudy RunStudy(const std::string& aText, const std::string& bText, const std::string& mText,
                const std::vector<std::string>& nTexts, char32_t decimalSeparator,
                methods::TMethod method = methods::TMethod::Euler,
                methods::TArithmetic arithmetic = methods::TArithmetic::Extended,
                rt::TProgress* progress = nullptr,
                const std::function<void(const TStudy&)>& rowDone = {});

// A method in an arithmetic.
struct TCombination {
    methods::TMethod method = methods::TMethod::Euler;
    methods::TArithmetic arithmetic = methods::TArithmetic::Extended;
};

// The study of each combination in order, each with its own rows and orders. With a progress,
// every row of every combination is a step of it; `rowDone` sees the studies so far after each
// row, the one under way last with its rows so far.
std::vector<TStudy> RunStudies(const std::string& aText, const std::string& bText,
                               const std::string& mText, const std::vector<std::string>& nTexts,
                               char32_t decimalSeparator,
                               const std::vector<TCombination>& combinations,
                               rt::TProgress* progress = nullptr,
                               const std::function<void(const std::vector<TStudy>&)>& rowDone = {});

// The observed order between two rows' M and h, and the fitted order of (h, M) pairs, as
// RunStudy takes them.
std::optional<double> ObservedOrder(long double hPrev, long double mPrev, long double h,
                                    long double m);
std::optional<double> FittedOrder(const std::vector<long double>& h,
                                  const std::vector<long double>& m);

} // namespace study
