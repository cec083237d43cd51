// SPDX-License-Identifier: MIT
// A headless trace of solve runs, for scripts and tests that check a run bit for bit.
//
//   euler-trace [--sep C] T1 T2 T3 T4 [-- T1 T2 T3 T4 ...]
//
// Each group of four texts is one click of "Решить систему" against one chart, so Series3
// and Series4 accumulate as in the window. --sep sets the decimal separator, otherwise the
// regional settings give it. Prints, for every node report of every run, before the chart
// receives the node:
//   node R K X Y1 Y2          (R from 1, K from 0, the extended values as %La)
// after each run:
//   run R ok  |  run R error CLASS: MESSAGE
// and after all runs, for each series in list order:
//   SeriesK COUNT
//   X Y COLOUR                (the doubles as %a, COLOUR six upper-case hex digits, 0x00BBGGRR)
// Exits 0 when the runs were made, whatever their outcome; 2 with a usage line on bad use.
// --help or --version, as the only argument, prints the help or the version and exits 0.
#include "chart/model/series.h"
#include "core/chart1.h"
#include "core/plot_node.h"
#include "core/solve_command.h"
#include "regional/decimal_separator.h"
#include "runtime/exceptions.h"
#include "runtime/fpu.h"
#include "runtime/type_name.h"

#include <QList>
#include <QString>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

#define EULER_TRACE_SYNOPSIS "euler-trace [--sep C] T1 T2 T3 T4 [-- T1 T2 T3 T4 ...]"

int Usage() {
    std::fprintf(stderr, "usage: " EULER_TRACE_SYNOPSIS "\n");
    return 2;
}

int Help() {
    std::fputs("Usage: " EULER_TRACE_SYNOPSIS "\n"
               "Traces solve runs of the Euler program without a window. Each group of four\n"
               "texts (the interval start and end, the number of equations and the number of\n"
               "grid nodes) is one click of the solve button against one chart.\n"
               "\n"
               "For every node report it prints 'node R K X Y1 Y2' (the extended values as %La),\n"
               "after each run 'run R ok' or 'run R error CLASS: MESSAGE', and at the end, for\n"
               "each series, 'SeriesK COUNT' followed by its points as 'X Y COLOUR' (%a, and\n"
               "six hexadecimal digits of the 0x00BBGGRR colour).\n"
               "\n"
               "Options:\n"
               "  --sep C        the decimal separator of the texts (otherwise that of the\n"
               "                 regional settings)\n"
               "  --help         print this help and end\n"
               "  --version      print the version and end\n"
               "\n"
               "Exit status: 0 when the runs were made, whatever their outcome; 2 on bad use.\n",
               stdout);
    return 0;
}

// The one character of a UTF-8 text, or 0 when the text is not exactly one well-formed
// character (a malformed sequence does not survive the round trip through QString).
char32_t SingleCharacter(const std::string& text) {
    const QString decoded = QString::fromStdString(text);
    const QList<uint> characters = decoded.toUcs4();
    if (characters.size() != 1 || decoded.toStdString() != text) {
        return 0;
    }
    return static_cast<char32_t>(characters.front());
}

} // namespace

int main(int argc, char** argv) {
    rt::fpu::Initialise();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        return Help();
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("euler-trace %s\n", EULER_VERSION);
        return 0;
    }
    std::size_t next = 0;
    char32_t separator = 0;
    if (next < args.size() && args[next] == "--sep") {
        if (next + 1 >= args.size() || (separator = SingleCharacter(args[next + 1])) == 0) {
            return Usage();
        }
        next += 2;
    }
    std::vector<std::vector<std::string>> groups;
    while (true) {
        if (args.size() - next < 4) {
            return Usage();
        }
        groups.emplace_back(args.begin() + static_cast<std::ptrdiff_t>(next),
                            args.begin() + static_cast<std::ptrdiff_t>(next + 4));
        next += 4;
        if (next == args.size()) {
            break;
        }
        if (args[next] != "--") {
            return Usage();
        }
        ++next;
    }
    if (separator == 0) {
        separator = regional::SystemDecimalSeparator();
    }

    chart::TChart chart1;
    core::CreateChart1(chart1);
    chart::TLineSeries& series1 = chart1.Series(0);
    chart::TLineSeries& series2 = chart1.Series(1);

    for (std::size_t r = 0; r < groups.size(); ++r) {
        const std::vector<std::string>& texts = groups[r];
        const unsigned long run = r + 1;
        unsigned long node = 0;
        auto report = [&](const solver::TVector& y, std::uint16_t m, chart::TChart& chart,
                          long double x) {
            std::printf("node %lu %lu %La %La %La\n", run, node++, x, y[1], y[2]);
            core::PlotNode(y, m, chart, x);
        };
        try {
            core::SolveCommandWith([&](int k) { return texts[static_cast<std::size_t>(k - 1)]; },
                                   separator, chart1, series1, series2, report);
            std::printf("run %lu ok\n", run);
        } catch (const rt::Exception& e) {
            std::printf("run %lu error %s: %s\n", run, e.ClassName(), e.Message().c_str());
        } catch (const std::bad_alloc&) {
            // Names nothing that needs memory.
            std::printf("run %lu error std::bad_alloc: Out of memory\n", run);
        } catch (const std::exception& e) {
            std::printf("run %lu error %s: %s\n", run, rt::TypeName(typeid(e)).c_str(), e.what());
        }
    }

    for (std::size_t s = 0; s < chart1.SeriesCount(); ++s) {
        const chart::TLineSeries& series = chart1.Series(s);
        std::printf("Series%zu %zu\n", s + 1, series.Count());
        series.ForEach([](double x, double y, chart::TColor colour) {
            std::printf("%a %a %06X\n", x, y, static_cast<unsigned>(colour));
        });
    }
    return 0;
}
