// SPDX-License-Identifier: MIT
// The runs of "Explore n" with their node report, and the values of one step.
#include "study/explore.h"

#include "core/plot_node.h"
#include "core/solve_command.h"
#include "runtime/exception_text.h"
#include "solver/euler.h"
#include "study/study.h"

#include <cmath>
#include <new>
#include <utility>

namespace study {

// Lists the slider's node counts, runs the solver for a chosen n while recording its nodes, and
// works out the values of one step from that record. RunExplore fills a TExploreRun through
// TExploreReport, which EulerSolve calls at each node; ExploreStep later reads the run's nodes, m,
// n and h. Both clear the shared x87 flags around their arithmetic, since a leftover fault flag
// would be charged to the next checked operation.
const std::vector<std::uint16_t>& SliderNodeCounts() {
    static const std::vector<std::uint16_t> counts = [] {
        std::vector<std::uint16_t> c;
        for (unsigned decade = 1; decade <= 10000; decade *= 10) {
            for (unsigned digit : {1u, 2u, 3u, 5u}) {
                c.push_back(static_cast<std::uint16_t>(digit * decade));
            }
        }
        // The loops end at 5 * 10000 = 50000; the largest 16-bit count is appended, keeping the
        // list ascending.
        c.push_back(65535);
        return c;
    }();
    return counts;
}

// Compares logarithms, so ratios decide: 4 goes to 5 (ratio 1.25), not 3 (1.33). 0 counts as 1, as
// its logarithm is not finite.
std::size_t NearestSliderStop(std::uint16_t n) {
    const std::vector<std::uint16_t>& counts = SliderNodeCounts();
    const double target = std::log(static_cast<double>(n < 1 ? 1 : n));
    std::size_t best = 0;
    for (std::size_t i = 1; i < counts.size(); ++i) {
        if (std::fabs(std::log(static_cast<double>(counts[i])) - target) <
            std::fabs(std::log(static_cast<double>(counts[best])) - target)) {
            best = i;
        }
    }
    return best;
}

namespace {

// The window's node report: the node plotted as a click plots it, kept, and its errors taken.
// The nodes go into room made before the run (n + 1 of them), counted.
struct TExploreReport {
    TExploreNode* nodes;
    std::size_t count = 0;
    TErrorReport errors;

    [[gnu::always_inline]] void operator()(const solver::TVector& y, std::uint16_t m,
                                           chart::TChart& chart, long double x) {
        core::PlotNode(y, m, chart, x);
        errors(y, m, chart, x);
        // Counted last, so a node whose plotting or errors throw is not kept.
        nodes[count++] = {x, y[1], y[2]};
    }
};

} // namespace

void RunExplore(const std::string& aText, const std::string& bText, const std::string& mText,
                std::uint16_t n, char32_t decimalSeparator, chart::TChart& chart,
                TExploreRun& into) {
    into.converted = false;
    into.ok = false;
    into.errorClass.clear();
    into.errorMessage.clear();
    into.nodes.clear();
    into.n = n;
    into.h = 0;
    into.m1 = into.m2 = 0;
    const chart::TChart::TRepaintBatch batch(chart);
    for (std::size_t i = 0; i < 4; ++i) {
        chart.Series(i).Clear();
    }
    TExploreReport report{nullptr, 0, {}};
    try {
        const std::string nText = std::to_string(n);
        const std::string* texts[4] = {&aText, &bText, &mText, &nText};
        const core::TRunValues v =
            core::ConvertRunTexts([&texts](int k) { return *texts[k - 1]; }, decimalSeparator);
        into.a = v.a;
        into.b = v.b;
        into.m = v.m;
        solver::CheckEquationCount(v.m);
        // Set after the equation count check: m = 21 leaves this false although a, b and m are
        // already filled in.
        into.converted = true;
        // Sized once for nodes 0 to n, so the report's pointer stays valid throughout the run.
        into.nodes.resize(static_cast<std::size_t>(n) + 1);
        report.nodes = into.nodes.data();
        rt::fpu::ClearFlags();
        into.h = solver::Step(v.a, v.b, v.n);
        solver::TVector y, f;
        solver::SetInitialState(y, v.a);
        // report is passed as an lvalue and bound by reference, so its count survives an exception
        // from the middle of the run.
        solver::EulerSolve(y, f, v.m, v.a, v.b, v.n, chart, report);
        into.ok = true;
    } catch (const std::bad_alloc&) {
        // If the allocation above failed, count is still 0 and this needs no memory.
        into.nodes.resize(report.count);
        rt::fpu::ClearFlags();
        throw;
    } catch (...) {
        // Exceptions not derived from std::exception are thrown on from here.
        rt::TExceptionText text = rt::CurrentExceptionText();
        into.errorClass = std::move(text.className);
        into.errorMessage = std::move(text.message);
    }
    // Drops the slots that a run stopped early never reached.
    into.nodes.resize(report.count);
    into.m1 = report.errors.m1;
    into.m2 = report.errors.m2;
    rt::fpu::ClearFlags();
}

namespace {

// Isolates one computation: a fault in h * f1 gives nullopt while h * f2 is still computed.
template <class F>
std::optional<long double> Checked(F f) {
    try {
        rt::fpu::ClearFlags();
        const long double v = f();
        rt::fpu::ClearFlags();
        return v;
    } catch (const rt::Exception&) {
        rt::fpu::ClearFlags();
        return std::nullopt;
    }
}

} // namespace

TExploreStep ExploreStep(const TExploreRun& run, std::size_t k) {
    TExploreStep s;
    // at() throws std::out_of_range when k is not a recorded node.
    const TExploreNode& node = run.nodes.at(k);
    s.k = k;
    s.x = node.x;
    s.y1 = node.y1;
    s.y2 = node.y2;
    solver::TVector y, f;
    y[1] = node.y1;
    y[2] = node.y2;
    bool slope = true;
    try {
        rt::fpu::ClearFlags();
        solver::RightSide(y, f, run.m, node.x);
        // Copied only after RightSide returns: a fault in f2 comes after f[1] is stored, and then
        // neither reaches s.
        s.f1 = f[1];
        s.f2 = f[2];
    } catch (const rt::Exception&) {
        slope = false;
    }
    rt::fpu::ClearFlags();
    if (slope) {
        s.hf1 = Checked([&] { return rt::fpu::Mul(run.h, f[1]); });
        s.hf2 = Checked([&] { return rt::fpu::Mul(run.h, f[2]); });
    }
    s.e1 = Checked([&] { return rt::fpu::Sub(node.y1, solver::ExactY1(node.x)); });
    s.e2 = Checked([&] { return rt::fpu::Sub(node.y2, solver::ExactY2(node.x)); });
    // Node n starts no step: with n = 4, only nodes 0 to 3 can get a tangent.
    if (k < run.n && s.hf1 && s.hf2) {
        // The step's own operations, in its order: y + h * f, then x + h.
        const auto end1 = run.m >= 1 ? Checked([&] { return rt::fpu::Add(*s.hf1, node.y1); })
                                     : std::optional<long double>(node.y1);
        // A component beyond m is not advanced: with m = 1, y2 ends where it began.
        const auto end2 = run.m >= 2 ? Checked([&] { return rt::fpu::Add(*s.hf2, node.y2); })
                                     : std::optional<long double>(node.y2);
        const auto endX = Checked([&] { return rt::fpu::Add(node.x, run.h); });
        if (end1 && end2 && endX) {
            s.tangent = true;
            s.tangentX = *endX;
            s.tangentY1 = *end1;
            s.tangentY2 = *end2;
        }
    }
    return s;
}

} // namespace study
