// SPDX-License-Identifier: MIT
#include "solver/model.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Output {
    std::vector<std::string> lines;
    int exitCode = -1;
};

Output Trace(const std::string& arguments, const std::string& environment = "") {
    Output out;
    const std::string command =
        environment + " " + std::string(EULER_TRACE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    std::string line;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\n') {
            out.lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    const int status = pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::size_t IndexOf(const Output& out, const std::string& line) {
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        if (out.lines[i] == line) {
            return i;
        }
    }
    return out.lines.size();
}

std::string Hex(long double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%La", v);
    return buffer;
}

TEST(Trace, DefaultRun) {
    const Output out = Trace("--sep . 1 4 2 500");
    ASSERT_EQ(out.exitCode, 0);
    // 501 node lines, the run's outcome, then four series of 501 points each.
    ASSERT_EQ(out.lines.size(), 501u + 1 + 4 * (1 + 501));
    EXPECT_EQ(out.lines[0],
              "node 1 0 " + Hex(1.0L) + " " + Hex(2.0L) + " " + Hex(solver::Exp(1.0L)));
    std::istringstream last(out.lines[500]);
    std::string word, run, node, x;
    last >> word >> run >> node >> x;
    EXPECT_EQ(word, "node");
    EXPECT_EQ(node, "500");
    EXPECT_EQ(x, Hex(4.0L - 129.0L * std::ldexp(1.0L, -62)));
    EXPECT_EQ(out.lines[501], "run 1 ok");
    EXPECT_EQ(out.lines[502], "Series1 501");
    EXPECT_EQ(out.lines[503], "0x1p+0 0x1p+1 0000FF");
    const std::size_t series3 = IndexOf(out, "Series3 501");
    ASSERT_LT(series3, out.lines.size());
    EXPECT_EQ(out.lines[series3 + 501], "0x1p+2 0x1p+3 008000");
    EXPECT_LT(IndexOf(out, "Series2 501"), series3);
    EXPECT_LT(series3, IndexOf(out, "Series4 501"));
}

TEST(Trace, RunsShareTheChartAndReportErrors) {
    const Output out = Trace("--sep . 1 2 2 1 -- 0 1 2 1 -- abc 1 2 1 -- 1 2 2 0");
    ASSERT_EQ(out.exitCode, 0);
    EXPECT_LT(IndexOf(out, "run 1 ok"), out.lines.size());
    EXPECT_LT(IndexOf(out, "run 2 error EInvalidOp: Invalid floating point operation"),
              out.lines.size());
    EXPECT_LT(IndexOf(out, "run 3 error EConvertError: 'abc' is not a valid floating point value"),
              out.lines.size());
    EXPECT_LT(IndexOf(out, "run 4 error EZeroDivide: Floating point division by zero"),
              out.lines.size());
    // Series1 and Series2 were emptied by the last run; the reference curves kept the two
    // nodes of run 1 and the node at 0 of run 2.
    EXPECT_LT(IndexOf(out, "Series1 0"), out.lines.size());
    EXPECT_LT(IndexOf(out, "Series2 0"), out.lines.size());
    EXPECT_LT(IndexOf(out, "Series3 3"), out.lines.size());
    const std::size_t series4 = IndexOf(out, "Series4 3");
    ASSERT_LT(series4 + 3, out.lines.size());
    EXPECT_EQ(out.lines[series4 + 1], "0x0p+0 0x1p+0 FF00FF");
}

TEST(Trace, CommaSeparator) {
    const Output out = Trace("--sep , 1,5 2 2 1");
    ASSERT_EQ(out.exitCode, 0);
    const std::string start = "node 1 0 " + Hex(1.5L) + " " + Hex(3.0L) + " ";
    EXPECT_EQ(out.lines[0].substr(0, start.size()), start);
}

TEST(Trace, NodeIsPrintedBeforeTheChartReceivesIt) {
    // e^710 cannot be narrowed: the node is reported, Series1 alone gets its point.
    const Output out = Trace("--sep . 710 720 2 500");
    ASSERT_EQ(out.exitCode, 0);
    ASSERT_GE(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[0].substr(0, 9), "node 1 0 ");
    EXPECT_EQ(out.lines[1], "run 1 error EOverflow: Floating point overflow");
    EXPECT_EQ(out.lines[2], "Series1 1");
    EXPECT_EQ(out.lines[4], "Series2 0");
}

TEST(Trace, SeparatorFromTheRegionalSettings) {
    const Output comma = Trace("1,5 2 2 1", "LC_ALL=de_DE.UTF-8");
    ASSERT_EQ(comma.exitCode, 0);
    EXPECT_LT(IndexOf(comma, "run 1 ok"), comma.lines.size());
    const Output point = Trace("1,5 2 2 1", "LC_ALL=C");
    EXPECT_LT(
        IndexOf(point, "run 1 error EConvertError: '1,5' is not a valid floating point value"),
        point.lines.size());
}

TEST(TraceStudy, OneLineARowThenTheOrders) {
    const Output out = Trace("--sep . --study 1 4 2 8 abc 0 016");
    ASSERT_EQ(out.exitCode, 0);
    ASSERT_EQ(out.lines.size(), 5u);
    // The first row: h = 3/8, and the errors at the last node as the node lines of the same
    // run give them (below).
    std::istringstream first(out.lines[0]);
    std::string word, n, h, e1, e2, m1, m2, rest;
    first >> word >> n >> h >> e1 >> e2 >> m1 >> m2;
    EXPECT_EQ(word, "study");
    EXPECT_EQ(n, "8");
    EXPECT_EQ(h, Hex(3.0L / 8));
    EXPECT_FALSE(first >> rest);
    EXPECT_EQ(out.lines[1], "study abc error EConvertError: 'abc' is not a valid integer value");
    EXPECT_EQ(out.lines[2], "study 0 error EZeroDivide: Floating point division by zero");
    // N as given, leading zero kept.
    EXPECT_EQ(out.lines[3].substr(0, 10), "study 016 ");
    const std::string order = out.lines[4];
    ASSERT_EQ(order.substr(0, 6), "order ");
    double p1 = 0, p2 = 0;
    ASSERT_EQ(std::sscanf(order.c_str(), "order %lf %lf", &p1, &p2), 2);
    EXPECT_NEAR(p1, 1.0, 0.3);
    EXPECT_NEAR(p2, 1.0, 0.3);
    char expected[64];
    std::snprintf(expected, sizeof expected, "order %.4f %.4f", p1, p2);
    EXPECT_EQ(order, expected); // four decimals each

    // The last node's errors are those of the node line of the same run.
    const Output run = Trace("--sep . 1 4 2 8");
    std::istringstream last(run.lines[8]);
    std::string node, r, k, x, y1, y2;
    last >> node >> r >> k >> x >> y1 >> y2;
    long double lx = std::strtold(x.c_str(), nullptr);
    long double ly1 = std::strtold(y1.c_str(), nullptr);
    long double ly2 = std::strtold(y2.c_str(), nullptr);
    EXPECT_EQ(e1, Hex(ly1 - 2 * lx));
    EXPECT_EQ(e2, Hex(ly2 - solver::Exp(lx)));
}

TEST(TraceStudy, DefaultListAndNoOrder) {
    const Output defaults = Trace("--sep . --study 1 4 2");
    ASSERT_EQ(defaults.exitCode, 0);
    ASSERT_EQ(defaults.lines.size(), 15u);
    EXPECT_EQ(defaults.lines[0].substr(0, 8), "study 8 ");
    EXPECT_EQ(defaults.lines[13].substr(0, 12), "study 65535 ");
    EXPECT_EQ(defaults.lines[14].substr(0, 8), "order 0.");

    // Fewer than two rows to fit: a dash for each; every row failing still exits 0.
    const Output none = Trace("--sep . --study 0 1 2 8 16");
    ASSERT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.lines,
              (std::vector<std::string>{
                  "study 8 error EInvalidOp: Invalid floating point operation",
                  "study 16 error EInvalidOp: Invalid floating point operation", "order - -"}));
    const Output one = Trace("--sep . --study 2 2 2 8");
    ASSERT_EQ(one.lines.size(), 2u);
    EXPECT_EQ(one.lines[0], "study 8 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0");
    EXPECT_EQ(one.lines[1], "order - -");

    // The regional separator where --sep is not given.
    const Output comma = Trace("--study 1,5 2 2 8", "LC_ALL=de_DE.UTF-8");
    EXPECT_EQ(comma.lines[0].substr(0, 8 + Hex(0.5L / 8).size()), "study 8 " + Hex(0.5L / 8));
}

// The fitted order of repeated node counts: a dash for one step however often it is given,
// a number once a second step comes.
TEST(TraceStudy, FittedOrderNeedsTwoDifferentSteps) {
    std::string tenEights, hundred500s;
    for (int k = 0; k < 10; ++k) {
        tenEights += " 8";
    }
    for (int k = 0; k < 100; ++k) {
        hundred500s += " 500";
    }
    const Output eights = Trace("--sep . --study 1 4 2" + tenEights);
    ASSERT_EQ(eights.exitCode, 0);
    ASSERT_EQ(eights.lines.size(), 11u);
    EXPECT_EQ(eights.lines[10], "order - -");
    const Output many = Trace("--sep . --study 1 4 2" + hundred500s);
    ASSERT_EQ(many.lines.size(), 101u);
    EXPECT_EQ(many.lines[100], "order - -");
    const Output two = Trace("--sep . --study 1 4 2 8 8 16");
    ASSERT_EQ(two.lines.size(), 4u);
    double p1 = 0, p2 = 0;
    ASSERT_EQ(std::sscanf(two.lines[3].c_str(), "order %lf %lf", &p1, &p2), 2) << two.lines[3];
    EXPECT_NEAR(p1, 1.0, 0.35);
    EXPECT_NEAR(p2, 1.0, 0.35);
}

TEST(Trace, HelpAndVersionEndWithExitCodeZero) {
    const Output help = Trace("--help");
    EXPECT_EQ(help.exitCode, 0);
    ASSERT_FALSE(help.lines.empty());
    EXPECT_EQ(help.lines[0], "Usage: euler-trace [--sep C] T1 T2 T3 T4 [-- T1 T2 T3 T4 ...]");
    EXPECT_LT(IndexOf(help, "  --version      print the version and end"), help.lines.size());
    EXPECT_LT(IndexOf(help, "  or:  euler-trace [--sep C] --study [--method M] [--arithmetic A] "
                            "T1 T2 T3 [N ...]"),
              help.lines.size());

    const Output version = Trace("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.lines, std::vector<std::string>{"euler-trace " EULER_VERSION});
}

// Bad use: one line that names the fault, then the two lines of the usage, exit code 2.
TEST(Trace, BadUseSaysWhatWasWrong) {
    const std::string separator =
        "euler-trace: --sep needs one character that is not a digit, a sign, 'e' or a blank";
    struct TCase {
        const char* arguments;
        std::string fault;
    };
    const TCase cases[] = {
        {"", "euler-trace: run 1 needs four texts T1 T2 T3 T4, none given"},
        {"1 4 2", "euler-trace: run 1 needs four texts T1 T2 T3 T4, 3 given"},
        {"1 4 2 500 -- 1", "euler-trace: run 2 needs four texts T1 T2 T3 T4, 1 given"},
        {"1 4 2 500 --",
         "euler-trace: -- ends the arguments: the four texts of run 2 must follow it"},
        {"1 4 2 500 x 1 4 2 500",
         "euler-trace: 'x' follows the four texts of run 1: the next run begins after --"},
        {"1 4 2 500 7",
         "euler-trace: '7' follows the four texts of run 1: the next run begins after --"},
        {"--sep", "euler-trace: --sep needs one character after it"},
        {"--sep '' 1 4 2 500", "euler-trace: --sep needs one character, '' has 0"},
        {"--sep ab 1 4 2 500", "euler-trace: --sep needs one character, 'ab' has 2"},
        {"--sep \"$(printf '\\300\\256')\" 1 4 2 500",
         "euler-trace: --sep needs one character in UTF-8, and its text is not UTF-8"},
        {"--sep . --sep , 1 4 2 500", "euler-trace: --sep is given twice"},
        {"--frobnicate 1 4 2 500", "euler-trace: unknown option '--frobnicate'"},
        {"--sep . --Study 1 4 2", "euler-trace: unknown option '--Study'"},
        // Only alone are they options.
        {"--help 1 4 2 500", "euler-trace: --help stands alone, without other arguments"},
        {"--version --study 1 4 2", "euler-trace: --version stands alone, without other arguments"},
        // Among texts they are texts that make a bad group.
        {"1 4 2 500 -- --version", "euler-trace: run 2 needs four texts T1 T2 T3 T4, 1 given"},
        {"--study",
         "euler-trace: --study needs the three texts T1 T2 T3 before the node counts, none given"},
        {"--study 1 4",
         "euler-trace: --study needs the three texts T1 T2 T3 before the node counts, 2 given"},
        {"--sep . --study 1 4",
         "euler-trace: --study needs the three texts T1 T2 T3 before the node counts, 2 given"},
        {"--study --study 1 4 2", "euler-trace: --study is given twice"},
        // A separator that can be part of a number would read the texts another way.
        {"--sep 5 1 4 2 500", separator},
        {"--sep 0 1 4 2 500", separator},
        {"--sep - 1 4 2 500", separator},
        {"--sep + 1 4 2 500", separator},
        {"--sep e 1 4 2 500", separator},
        {"--sep E --study 1 4 2", separator},
        {"--sep ' ' 1 4 2 500", separator},
        {"--sep \"$(printf '\\t')\" 1 4 2 500", separator},
    };
    for (const TCase& c : cases) {
        const Output out = Trace(c.arguments);
        EXPECT_EQ(out.exitCode, 2) << c.arguments;
        ASSERT_EQ(out.lines.size(), 3u) << c.arguments;
        EXPECT_EQ(out.lines[0], c.fault) << c.arguments;
        EXPECT_EQ(out.lines[1], "usage: euler-trace [--sep C] T1 T2 T3 T4 [-- T1 T2 T3 T4 ...]")
            << c.arguments;
        EXPECT_EQ(out.lines[2].substr(0, 7), "       ") << c.arguments;
    }
}

TEST(TraceStudy, MethodAndArithmetic) {
    // Euler in extended is the study without the options, to the byte.
    const Output plain = Trace("--sep . --study 1 4 2");
    EXPECT_EQ(Trace("--sep . --study --method euler --arithmetic extended 1 4 2").lines,
              plain.lines);
    EXPECT_EQ(Trace("--sep . --study --arithmetic extended 1 4 2").lines, plain.lines);
    // RK4 in single: H is the single step widened, the lines keep their form, and either order
    // of the options gives the same.
    const Output rk4 = Trace("--sep . --study --method rk4 --arithmetic single 1 4 2 8 65535");
    EXPECT_EQ(rk4.exitCode, 0);
    ASSERT_EQ(rk4.lines.size(), 3u);
    EXPECT_EQ(rk4.lines[1].substr(0, 12 + Hex(3.0f / 65535.0f).size()),
              "study 65535 " + Hex(3.0f / 65535.0f));
    EXPECT_EQ(rk4.lines[2].substr(0, 6), "order ");
    EXPECT_EQ(Trace("--sep . --study --arithmetic single --method rk4 1 4 2 8 65535").lines,
              rk4.lines);
    EXPECT_NE(Trace("--sep . --study --method heun 1 4 2 8").lines[0], plain.lines[0]);
}

TEST(TraceStudy, BadNamesAreUsageErrors) {
    const struct {
        const char* arguments;
        const char* line;
    } cases[] = {
        {"--study --method RK5 1 4 2",
         "euler-trace: unknown method 'RK5'; accepted: euler, heun, midpoint, rk4"},
        {"--study --arithmetic float 1 4 2",
         "euler-trace: unknown arithmetic 'float'; accepted: extended, double, single"},
        {"--study --method",
         "euler-trace: unknown method ''; accepted: euler, heun, midpoint, rk4"},
    };
    for (const auto& c : cases) {
        const Output out = Trace(c.arguments);
        EXPECT_EQ(out.exitCode, 2) << c.arguments;
        ASSERT_FALSE(out.lines.empty()) << c.arguments;
        EXPECT_EQ(out.lines[0], c.line);
        EXPECT_EQ(out.lines[1].substr(0, 7), "usage: ");
    }
    // Twice the same option, or a method without the study, is bad use; the options may come
    // in any order before the texts, and after the texts a word is a node count with its row.
    const struct {
        const char* arguments;
        int exitCode;
    } uses[] = {
        {"--study --method rk4 --method heun 1 4 2", 2},
        {"--method rk4 1 4 2 500", 2},
        {"--arithmetic single --sep . 1 4 2 500", 2},
        {"--method rk4 --study 1 4 2", 0},
        {"--study 1 4 2 --method rk4", 0},
    };
    for (const auto& use : uses) {
        EXPECT_EQ(Trace(use.arguments).exitCode, use.exitCode) << use.arguments;
    }
}

// Separators that cannot be part of a number are taken, in any order with --study; a text
// that begins with dashes but no letter is a text.
TEST(Trace, SeparatorsOutsideNumbersAndTextsWithDashes) {
    for (const char* separator : {",", ".", "x", "\u2396", "'$'"}) {
        const Output out = Trace(std::string("--sep ") + separator + " 1 2 2 1");
        EXPECT_EQ(out.exitCode, 0) << separator;
        EXPECT_LT(IndexOf(out, "run 1 ok"), out.lines.size()) << separator;
    }
    const Output either = Trace("--study --sep , 1,5 2 2 8");
    EXPECT_EQ(either.exitCode, 0);
    EXPECT_EQ(either.lines[0].substr(0, 8 + Hex(0.5L / 8).size()), "study 8 " + Hex(0.5L / 8));
    const Output dashes = Trace("--sep . --5 4 2 500");
    EXPECT_EQ(dashes.exitCode, 0);
    EXPECT_LT(
        IndexOf(dashes, "run 1 error EConvertError: '--5' is not a valid floating point value"),
        dashes.lines.size());
}

} // namespace
