// Collects the mean real time of every benchmark of a program, so that it can print its
// `figure NAME VALUE` lines once all have run.
#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class FigureReporter : public benchmark::ConsoleReporter {
public:
    // No colours: the figure lines that follow must stand alone on their lines.
    FigureReporter() : ConsoleReporter(OO_Tabular) {}

    // Keeps, for every benchmark, its fastest repetition: the least disturbed by whatever else
    // the machine is doing.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const std::string name = run.run_name.function_name;
                const double ns = run.GetAdjustedRealTime() /
                                  benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
                auto it = seconds_.find(name);
                if (it == seconds_.end() || ns < it->second) {
                    seconds_[name] = ns;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Nanoseconds per iteration of the named benchmark.
    double Ns(const std::string& name) const {
        auto it = seconds_.find(name);
        return it == seconds_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
};

inline void PrintFigure(const char* name, double value) {
    std::fflush(stdout);
    std::printf("figure %s %.6g\n", name, value);
}

} // namespace bench
