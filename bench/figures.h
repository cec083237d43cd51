// SPDX-License-Identifier: MIT
// What the benchmark programs measure and print: kept times, a call's cost, figure lines.
//
// The reporter keeps the mean real and CPU time of every benchmark of a program, so that the
// program can print its `figure NAME VALUE` lines once all have run.
#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace bench {

class TFigureReporter : public benchmark::ConsoleReporter {
public:
    // No colours: the figure lines that follow must stand alone on their lines.
    TFigureReporter() : ConsoleReporter(OO_Tabular) {}

    // Keeps, for every benchmark, its fastest repetition: the least disturbed by whatever else
    // the machine is doing.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const std::string name = run.run_name.function_name;
                const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                Keep(real_, name, run.GetAdjustedRealTime() / unit * 1e9);
                Keep(cpu_, name, run.GetAdjustedCPUTime() / unit * 1e9);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Nanoseconds of real time per iteration of the named benchmark.
    double Ns(const std::string& name) const { return Find(real_, name); }
    // Nanoseconds of CPU time per iteration.
    double CpuNs(const std::string& name) const { return Find(cpu_, name); }

private:
    using TTimes = std::map<std::string, double>;

    static void Keep(TTimes& times, const std::string& name, double ns) {
        auto it = times.find(name);
        if (it == times.end() || ns < it->second) {
            times[name] = ns;
        }
    }
    static double Find(const TTimes& times, const std::string& name) {
        auto it = times.find(name);
        return it == times.end() ? 0.0 : it->second;
    }

    TTimes real_;
    TTimes cpu_;
};

// The CPU time of the calling thread, and the page faults it has taken: a fault on a huge page
// clears 2 MiB, which on a machine that has never used that memory costs a few milliseconds.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
inline long ThreadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// What one call of f cost the calling thread, as the two above count it.
struct TCost {
    double ms;
    long faults;
};
template <class F>
TCost Measure(F&& f) {
    const long faults = ThreadPageFaults();
    const double start = ThreadCpuMs();
    f();
    const double ms = ThreadCpuMs() - start;
    return TCost{ms, ThreadPageFaults() - faults};
}

inline void PrintFigure(const char* name, double value) {
    std::fflush(stdout);
    std::printf("figure %s %.6g\n", name, value);
}

} // namespace bench
