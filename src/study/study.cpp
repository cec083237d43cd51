// SPDX-License-Identifier: MIT
// The rows of the convergence study and their observed and fitted orders.
#include "study/study.h"

#include "core/solve_command.h"
#include "runtime/exception_text.h"
#include "solver/euler.h"

#include <cmath>
#include <utility>

namespace study {

std::vector<std::string> DefaultNodeCounts() {
    std::vector<std::string> counts;
    for (unsigned n = 8; n <= 32768; n *= 2) {
        counts.push_back(std::to_string(n));
    }
    counts.push_back("65535");
    return counts;
}

void TErrorReport::Checked(const solver::TVector& y, long double x, long double& d1,
                           long double& d2) {
    rt::fpu::ClearFlags();
    d1 = rt::fpu::Sub(y[1], solver::ExactY1(x));
    d2 = rt::fpu::Sub(y[2], solver::ExactY2(x));
}

namespace {

// One run, as a click makes it from the four texts, with the study's report.
TStudyRow RunRow(const std::string& aText, const std::string& bText, const std::string& mText,
                 const std::string& nText, char32_t decimalSeparator) {
    TStudyRow row;
    row.nText = nText;
    try {
        const std::string* texts[4] = {&aText, &bText, &mText, &nText};
        const core::TRunValues v =
            core::ConvertRunTexts([&texts](int k) { return *texts[k - 1]; }, decimalSeparator);
        row.n = v.n;
        row.nTyped = v.nTyped;
        row.converted = true;
        solver::CheckEquationCount(v.m);
        rt::fpu::ClearFlags();
        solver::TVector y, f;
        solver::SetInitialState(y, v.a);
        TErrorReport report;
        solver::EulerSolve(y, f, v.m, v.a, v.b, v.n, nullptr, report);
        row.h = solver::Step(v.a, v.b, v.n);
        row.e1 = report.e1;
        row.e2 = report.e2;
        row.m1 = report.m1;
        row.m2 = report.m2;
        row.ok = true;
    } catch (...) {
        rt::TExceptionText text = rt::CurrentExceptionText();
        row.errorClass = std::move(text.className);
        row.errorMessage = std::move(text.message);
    }
    rt::fpu::ClearFlags();
    return row;
}

bool Usable(long double h, long double m) {
    return h != 0 && m > 0 && std::isfinite(h) && std::isfinite(m);
}

} // namespace

std::optional<double> ObservedOrder(long double hPrev, long double mPrev, long double h,
                                    long double m) {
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
    for (std::size_t i = 0; i < h.size() && i < m.size(); ++i) {
        if (Usable(h[i], m[i])) {
            lx.push_back(std::log(std::fabs(h[i])));
            ly.push_back(std::log(m[i]));
        }
    }
    if (lx.size() < 2) {
        return std::nullopt;
    }
    long double mx = 0, my = 0;
    for (std::size_t i = 0; i < lx.size(); ++i) {
        mx += lx[i];
        my += ly[i];
    }
    mx /= static_cast<long double>(lx.size());
    my /= static_cast<long double>(ly.size());
    long double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < lx.size(); ++i) {
        sxy += (lx[i] - mx) * (ly[i] - my);
        sxx += (lx[i] - mx) * (lx[i] - mx);
    }
    if (!(sxx > 0)) {
        return std::nullopt;
    }
    return static_cast<double>(sxy / sxx);
}

TStudy RunStudy(const std::string& aText, const std::string& bText, const std::string& mText,
                const std::vector<std::string>& nTexts, char32_t decimalSeparator) {
    TStudy study;
    study.rows.reserve(nTexts.size());
    std::vector<long double> h, m1, m2;
    for (const std::string& nText : nTexts) {
        TStudyRow row = RunRow(aText, bText, mText, nText, decimalSeparator);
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
        study.rows.push_back(std::move(row));
    }
    study.fitted1 = FittedOrder(h, m1);
    study.fitted2 = FittedOrder(h, m2);
    rt::fpu::ClearFlags();
    return study;
}

} // namespace study
