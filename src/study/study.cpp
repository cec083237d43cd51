// SPDX-License-Identifier: MIT
// The rows of the convergence study and their observed and fitted orders.
#include "study/study.h"

#include "core/solve_command.h"
#include "runtime/exception_text.h"
#include "solver/euler.h"

#include <cmath>
#include <utility>

namespace study {

// Runs a solver once for each node-count text and turns the runs into rows of errors with observed
// and fitted orders. RunStudies and RunStudy both go through RunCombination, which has RunRow
// convert the texts, solve and collect the errors through a report object. A failed run becomes a
// row with its error text, while a cancel leaves as an exception and takes the unfinished study
// with it. The orders come from logarithms of step and largest error, so pairs without a usable
// logarithm are left out.
std::vector<std::string> DefaultNodeCounts() {
    std::vector<std::string> counts;
    for (unsigned n = 8; n <= 32768; n *= 2) {
        counts.push_back(std::to_string(n));
    }
    counts.push_back("65535");
    return counts;
}

// Reached after the grouped pass has faulted, so its status bits must go first, or the first
// checked operation would meet an old fault. The results go straight into the caller's d1 and d2.
void TErrorReport::Checked(const solver::TVector& y, long double x, long double& d1,
                           long double& d2) {
    rt::fpu::ClearFlags();
    d1 = rt::fpu::Sub(y[1], solver::ExactY1(x));
    d2 = rt::fpu::Sub(y[2], solver::ExactY2(x));
}

namespace {

// The study's report that also looks, every 4096 nodes, whether the study is to stop.
struct TStoppableReport {
    // A reference, so the errors gather in RunRow's own report and can be read there after the
    // solver has finished with this wrapper.
    TErrorReport& report;
    const rt::TProgress& progress;
    unsigned nodes = 0;

    template <class Chart>
    [[gnu::always_inline]] void operator()(const solver::TVector& y, std::uint16_t m, Chart& chart,
                                           long double x) {
        report(y, m, chart, x);
        // The mask works because 4096 is a power of two. Node 0 counts as well, so n = 4095 gives
        // 4096 reports and one look, while a smaller n ends without any.
        if ((++nodes & 4095u) == 0) [[unlikely]] {
            progress.ThrowIfCancelled();
        }
    }
};

// One run, as a click makes it from the four texts, with the study's report.
TStudyRow RunRow(const std::string& aText, const std::string& bText, const std::string& mText,
                 const std::string& nText, char32_t decimalSeparator, methods::TMethod method,
                 methods::TArithmetic arithmetic, const rt::TProgress* progress) {
    TStudyRow row;
    row.nText = nText;
    try {
        const std::string* texts[4] = {&aText, &bText, &mText, &nText};
        const core::TRunValues v =
            core::ConvertRunTexts([&texts](int k) { return *texts[k - 1]; }, decimalSeparator);
        row.n = v.n;
        row.nTyped = v.nTyped;
        // Set before the equation count is checked: a row refused for its m still shows that its
        // texts were numbers, with n and nTyped filled.
        row.converted = true;
        solver::CheckEquationCount(v.m);
        rt::fpu::ClearFlags();
        solver::TVector y, f;
        methods::SetInitialState(arithmetic, y, v.a);
        TErrorReport report;
        if (progress) {
            TStoppableReport stoppable{report, *progress};
            methods::Solve(method, arithmetic, y, f, v.m, v.a, v.b, v.n, nullptr, stoppable);
        } else {
            methods::Solve(method, arithmetic, y, f, v.m, v.a, v.b, v.n, nullptr, report);
        }
        row.h = methods::Step(arithmetic, v.a, v.b, v.n);
        row.e1 = report.e1;
        row.e2 = report.e2;
        row.m1 = report.m1;
        row.m2 = report.m2;
        // Set last, after everything that can throw. A row that failed on the way keeps ok false,
        // and RunCombination then keeps its values out of the orders.
        row.ok = true;
    } catch (const rt::ECancelled&) {
        rt::fpu::ClearFlags();
        throw;
    } catch (...) {
        rt::TExceptionText text = rt::CurrentExceptionText();
        row.errorClass = std::move(text.className);
        row.errorMessage = std::move(text.message);
    }
    rt::fpu::ClearFlags();
    return row;
}

// Says whether both logarithms exist. A negative h passes, as callers take its magnitude; a NaN m
// fails the comparison with zero, and infinities fail isfinite.
bool Usable(long double h, long double m) {
    return h != 0 && m > 0 && std::isfinite(h) && std::isfinite(m);
}

} // namespace

std::optional<double> ObservedOrder(long double hPrev, long double mPrev, long double h,
                                    long double m) {
    // Steps of equal size would make the divisor below zero. For h from 0.1 to 0.05 and M from 0.2
    // to 0.1, both differences are ln 2 and the order is 1; an error that grows as the step
    // shrinks gives a negative order.
    if (!Usable(hPrev, mPrev) || !Usable(h, m) || std::fabs(hPrev) == std::fabs(h)) {
        return std::nullopt;
    }
    // Differences of logarithms: the quotients themselves could leave the range.
    return static_cast<double>((std::log(mPrev) - std::log(m)) /
                               (std::log(std::fabs(hPrev)) - std::log(std::fabs(h))));
}

std::optional<double> FittedOrder(const std::vector<long double>& h,
                                  const std::vector<long double>& m) {
    std::vector<long double> lx, ly;
    long double firstStep = 0;
    bool twoSteps = false;
    for (std::size_t i = 0; i < h.size() && i < m.size(); ++i) {
        if (Usable(h[i], m[i])) {
            const long double step = std::fabs(h[i]);
            if (lx.empty()) {
                firstStep = step;
            } else if (step != firstStep) {
                twoSteps = true;
            }
            lx.push_back(std::log(step));
            ly.push_back(std::log(m[i]));
        }
    }
    // A slope needs two different steps: one step, however often repeated, has none.
    if (!twoSteps) {
        return std::nullopt;
    }
    // The sums are taken about the first row's logarithms, so that rows of the first step
    // add exact zeros; the means then only correct for what the other rows bring.
    const long double x0 = lx.front(), y0 = ly.front();
    long double sx = 0, sy = 0;
    for (std::size_t i = 0; i < lx.size(); ++i) {
        lx[i] -= x0;
        ly[i] -= y0;
        sx += lx[i];
        sy += ly[i];
    }
    const long double count = static_cast<long double>(lx.size());
    const long double mx = sx / count, my = sy / count;
    long double sxy = 0, sxx = 0;
    // Slope about the means. Steps 0.1, 0.05, 0.025 with M 0.4, 0.2, 0.1 give logarithms 0, -ln 2,
    // -2 ln 2 on both axes, so sxy and sxx are both 2 (ln 2)^2 and the slope is 1.
    for (std::size_t i = 0; i < lx.size(); ++i) {
        sxy += (lx[i] - mx) * (ly[i] - my);
        sxx += (lx[i] - mx) * (lx[i] - mx);
    }
    // Different steps can still have logarithms that round to the same value, which leaves sxx
    // zero. The negated form also turns away a NaN.
    if (!(sxx > 0)) {
        return std::nullopt;
    }
    return static_cast<double>(sxy / sxx);
}

namespace {

// The study of one combination; its rows are the steps `before` to `before` + its count of
// the `total` steps of the progress.
TStudy RunCombination(const std::string& aText, const std::string& bText, const std::string& mText,
                      const std::vector<std::string>& nTexts, char32_t decimalSeparator,
                      const TCombination& combination, rt::TProgress* progress, std::size_t before,
                      std::size_t total, const std::function<void(const TStudy&)>& rowDone) {
    TStudy study;
    study.method = combination.method;
    study.arithmetic = combination.arithmetic;
    study.rows.reserve(nTexts.size());
    std::vector<long double> h, m1, m2;
    for (const std::string& nText : nTexts) {
        if (progress) {
            // Reported before the run, so the number is that of the rows already finished.
            progress->Step(before + study.rows.size(), total);
        }
        TStudyRow row = RunRow(aText, bText, mText, nText, decimalSeparator, combination.method,
                               combination.arithmetic, progress);
        // Only the row directly before counts. After a failed row the next one has no observed
        // order either, though the fit still uses every row that ran.
        if (row.ok && !study.rows.empty() && study.rows.back().ok) {
            const TStudyRow& prev = study.rows.back();
            row.order1 = ObservedOrder(prev.h, prev.m1, row.h, row.m1);
            row.order2 = ObservedOrder(prev.h, prev.m2, row.h, row.m2);
        }
        if (row.ok) {
            h.push_back(row.h);
            m1.push_back(row.m1);
            m2.push_back(row.m2);
        }
        // The reference prev ends with the block above, before this push and the move of the row.
        study.rows.push_back(std::move(row));
        if (rowDone) {
            rowDone(study);
        }
    }
    study.fitted1 = FittedOrder(h, m1);
    study.fitted2 = FittedOrder(h, m2);
    rt::fpu::ClearFlags();
    return study;
}

} // namespace

TStudy RunStudy(const std::string& aText, const std::string& bText, const std::string& mText,
                const std::vector<std::string>& nTexts, char32_t decimalSeparator,
                methods::TMethod method, methods::TArithmetic arithmetic, rt::TProgress* progress,
                const std::function<void(const TStudy&)>& rowDone) {
    return RunCombination(aText, bText, mText, nTexts, decimalSeparator, {method, arithmetic},
                          progress, 0, nTexts.size(), rowDone);
}

std::vector<TStudy> RunStudies(const std::string& aText, const std::string& bText,
                               const std::string& mText, const std::vector<std::string>& nTexts,
                               char32_t decimalSeparator,
                               const std::vector<TCombination>& combinations,
                               rt::TProgress* progress,
                               const std::function<void(const std::vector<TStudy>&)>& rowDone) {
    std::vector<TStudy> studies;
    studies.reserve(combinations.size());
    const std::size_t total = combinations.size() * nTexts.size();
    for (const TCombination& c : combinations) {
        // Finished combinations times rows per combination: with 3 combinations of 14 counts the
        // total is 42 and the second one starts at step 14.
        const std::size_t before = studies.size() * nTexts.size();
        std::function<void(const TStudy&)> combinationRowDone;
        if (rowDone) {
            // The studies so far, the one under way with its rows so far last.
            combinationRowDone = [&](const TStudy& soFar) {
                std::vector<TStudy> all = studies;
                all.push_back(soFar);
                rowDone(all);
            };
        }
        studies.push_back(RunCombination(aText, bText, mText, nTexts, decimalSeparator, c, progress,
                                         before, total, combinationRowDone));
    }
    return studies;
}

} // namespace study
