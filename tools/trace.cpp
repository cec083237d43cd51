// SPDX-License-Identifier: MIT
// A headless trace of solve runs, for scripts and tests that check a run bit for bit.
//
//   euler-trace [--sep C] T1 T2 T3 T4 [-- T1 T2 T3 T4 ...]
//   euler-trace [--sep C] --study [--method M] [--arithmetic A] T1 T2 T3 [N ...]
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
// With --study, the convergence study of T1 T2 T3 with each node count N in order (the default
// list 8, 16, ..., 32768, 65535 when none is given), one line a row, then the fitted orders:
//   study N H E1 E2 M1 M2     (N as given, the extended values as %La)
//   study N error CLASS: MESSAGE
//   order P1 P2               (each %.4f, or - where the rows have fewer than two |h|)
// --method (euler, heun, midpoint, rk4) and --arithmetic (extended, double, single) choose the
// study's runs; H is then the run's step widened to extended. Euler in extended by default.
// Exits 0 when the runs were made, whatever their outcome; 2 on bad use, with a line that names
// the fault ("euler-trace: ...") and the usage. --sep takes one character that cannot be part of
// a number (not a digit, a sign, 'e', 'E' or a blank).
// --help or --version, as the only argument, prints the help or the version and exits 0.
#include "chart/model/series.h"
#include "core/chart1.h"
#include "core/plot_node.h"
#include "core/solve_command.h"
#include "regional/decimal_separator.h"
#include "runtime/exception_text.h"
#include "runtime/fpu.h"
#include "study/study.h"

#include <QChar>
#include <QList>
#include <QString>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

#define EULER_TRACE_SYNOPSIS "euler-trace [--sep C] T1 T2 T3 T4 [-- T1 T2 T3 T4 ...]"
#define EULER_STUDY_SYNOPSIS                                                                       \
    "euler-trace [--sep C] --study [--method M] [--arithmetic A] T1 T2 T3 [N ...]"

// Bad use: one line that names the fault, then the usage.
int Usage(const std::string& fault) {
    std::fprintf(stderr, "euler-trace: %s\n", fault.c_str());
    std::fprintf(stderr, "usage: " EULER_TRACE_SYNOPSIS "\n"
                         "       " EULER_STUDY_SYNOPSIS "\n");
    return 2;
}

int Help() {
    std::fputs("Usage: " EULER_TRACE_SYNOPSIS "\n"
               "  or:  " EULER_STUDY_SYNOPSIS "\n"
               "Traces solve runs of the Euler program without a window. Each group of four\n"
               "texts (the interval start and end, the number of equations and the number of\n"
               "grid nodes) is one click of the solve button against one chart.\n"
               "\n"
               "For every node report it prints 'node R K X Y1 Y2' (the extended values as %La),\n"
               "after each run 'run R ok' or 'run R error CLASS: MESSAGE', and at the end, for\n"
               "each series, 'SeriesK COUNT' followed by its points as 'X Y COLOUR' (%a, and\n"
               "six hexadecimal digits of the 0x00BBGGRR colour).\n"
               "\n"
               "With --study it makes the convergence study of the texts T1 T2 T3 with each\n"
               "node count N in order (8, 16, 32, ..., 32768, 65535 when none is given): for\n"
               "each a line 'study N H E1 E2 M1 M2' (N as given; the step, the errors\n"
               "y1 - 2x and y2 - e^x at the last node and their largest magnitudes, as %La)\n"
               "or 'study N error CLASS: MESSAGE', then the fitted orders 'order P1 P2'\n"
               "(each %.4f, or - unless the rows to fit have two different |h|).\n"
               "\n"
               "Options:\n"
               "  --sep C        the decimal separator of the texts (otherwise that of the\n"
               "                 regional settings): one character that is not a digit, a\n"
               "                 sign, 'e' or a blank\n"
               "  --study        the convergence study in place of solve runs\n"
               "  --method M     the study's method: euler (the default), heun, midpoint or\n"
               "                 rk4\n"
               "  --arithmetic A the study's arithmetic: extended (the default), double or\n"
               "                 single; the step H is the run's own, widened to extended\n"
               "  --help         print this help and end\n"
               "  --version      print the version and end\n"
               "\n"
               "Exit status: 0 when the runs were made, whatever their outcome; 2 on bad use,\n"
               "after a line that says what was wrong and the usage.\n",
               stdout);
    return 0;
}

// Whether the character could be part of a real number as the conversion reads it (a digit, a
// sign, the exponent's letter or a blank), so that a text with it as the separator would be
// read another way.
bool PartOfNumber(char32_t c) {
    return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'e' || c == U'E' ||
           QChar::isSpace(c);
}

// The separator that --sep gives, or what is wrong with its text: one well-formed UTF-8
// character (a malformed sequence does not survive the round trip through QString) that cannot
// be part of a number.
std::optional<std::string> SeparatorFault(const std::string& text, char32_t& separator) {
    const QString decoded = QString::fromStdString(text);
    if (decoded.toStdString() != text) {
        return "--sep needs one character in UTF-8, and its text is not UTF-8";
    }
    const QList<uint> characters = decoded.toUcs4();
    if (characters.size() != 1) {
        return "--sep needs one character, '" + text + "' has " + std::to_string(characters.size());
    }
    separator = static_cast<char32_t>(characters.front());
    if (PartOfNumber(separator)) {
        return std::string("--sep needs one character that is not a digit, a sign, 'e' or a "
                           "blank");
    }
    return std::nullopt;
}

// Whether an argument before the texts is an option: two dashes and a letter (a text may begin
// with a sign).
bool IsOption(const std::string& argument) {
    return argument.size() > 2 && argument[0] == '-' && argument[1] == '-' &&
           ((argument[2] >= 'a' && argument[2] <= 'z') ||
            (argument[2] >= 'A' && argument[2] <= 'Z'));
}

// How many texts were given, in words ("1 given", "none given").
std::string Given(std::size_t count) {
    return count == 0 ? std::string("none given") : std::to_string(count) + " given";
}

void PrintOrder(const std::optional<double>& order) {
    if (order) {
        std::printf(" %.4f", *order);
    } else {
        std::printf(" -");
    }
}

// The convergence study of the three texts with the node counts given (the default list when
// there are none).
int Study(const std::vector<std::string>& texts, char32_t separator,
          const study::TCombination& combination) {
    std::vector<std::string> counts(texts.begin() + 3, texts.end());
    if (counts.empty()) {
        counts = study::DefaultNodeCounts();
    }
    const study::TStudy result = study::RunStudy(texts[0], texts[1], texts[2], counts, separator,
                                                 combination.method, combination.arithmetic);
    for (const study::TStudyRow& row : result.rows) {
        if (row.ok) {
            std::printf("study %s %La %La %La %La %La\n", row.nText.c_str(), row.h, row.e1, row.e2,
                        row.m1, row.m2);
        } else {
            std::printf("study %s error %s: %s\n", row.nText.c_str(), row.errorClass.c_str(),
                        row.errorMessage.c_str());
        }
    }
    std::printf("order");
    PrintOrder(result.fitted1);
    PrintOrder(result.fitted2);
    std::printf("\n");
    return 0;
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
    // The options, each once, before the texts.
    std::size_t next = 0;
    char32_t separator = 0;
    bool studied = false, methodGiven = false, arithmeticGiven = false;
    study::TCombination combination;
    for (; next < args.size() && IsOption(args[next]); ++next) {
        const std::string& option = args[next];
        if (option == "--sep") {
            if (separator != 0) {
                return Usage("--sep is given twice");
            }
            if (next + 1 >= args.size()) {
                return Usage("--sep needs one character after it");
            }
            if (const std::optional<std::string> fault =
                    SeparatorFault(args[next + 1], separator)) {
                return Usage(*fault);
            }
            ++next;
        } else if (option == "--study") {
            if (studied) {
                return Usage("--study is given twice");
            }
            studied = true;
        } else if (option == "--method" || option == "--arithmetic") {
            const bool isMethod = option == "--method";
            bool& given = isMethod ? methodGiven : arithmeticGiven;
            if (given) {
                return Usage(option + " is given twice");
            }
            given = true;
            const std::string value = next + 1 < args.size() ? args[next + 1] : std::string();
            if (isMethod) {
                const std::optional<methods::TMethod> m = methods::ParseMethod(value);
                if (!m) {
                    return Usage("unknown method '" + value +
                                 "'; accepted: euler, heun, midpoint, rk4");
                }
                combination.method = *m;
            } else {
                const std::optional<methods::TArithmetic> a = methods::ParseArithmetic(value);
                if (!a) {
                    return Usage("unknown arithmetic '" + value +
                                 "'; accepted: extended, double, single");
                }
                combination.arithmetic = *a;
            }
            if (next + 1 < args.size()) {
                ++next;
            }
        } else if (option == "--help" || option == "--version") {
            return Usage(option + " stands alone, without other arguments");
        } else {
            return Usage("unknown option '" + option + "'");
        }
    }
    if ((methodGiven || arithmeticGiven) && !studied) {
        return Usage(std::string(methodGiven ? "--method" : "--arithmetic") +
                     " chooses the study's runs and needs --study");
    }
    if (studied) {
        const std::vector<std::string> texts(args.begin() + static_cast<std::ptrdiff_t>(next),
                                             args.end());
        if (texts.size() < 3) {
            return Usage("--study needs the three texts T1 T2 T3 before the node counts, " +
                         Given(texts.size()));
        }
        return Study(texts, separator != 0 ? separator : regional::SystemDecimalSeparator(),
                     combination);
    }
    std::vector<std::vector<std::string>> groups;
    while (true) {
        const std::size_t left = args.size() - next;
        if (left < 4) {
            if (left == 0 && !groups.empty()) {
                return Usage("-- ends the arguments: the four texts of run " +
                             std::to_string(groups.size() + 1) + " must follow it");
            }
            return Usage("run " + std::to_string(groups.size() + 1) +
                         " needs four texts T1 T2 T3 T4, " + Given(left));
        }
        groups.emplace_back(args.begin() + static_cast<std::ptrdiff_t>(next),
                            args.begin() + static_cast<std::ptrdiff_t>(next + 4));
        next += 4;
        if (next == args.size()) {
            break;
        }
        if (args[next] != "--") {
            return Usage("'" + args[next] + "' follows the four texts of run " +
                         std::to_string(groups.size()) + ": the next run begins after --");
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
        } catch (...) {
            const rt::TExceptionText text = rt::CurrentExceptionText();
            std::printf("run %lu error %s: %s\n", run, text.className.c_str(),
                        text.message.c_str());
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
