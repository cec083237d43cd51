// SPDX-License-Identifier: MIT
#include "core/chart1.h"
#include "core/solve_command.h"
#include "runtime/exceptions.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The window's chart with its four series and the four edit texts.
class SolveCommandTest : public ::testing::Test {
protected:
    SolveCommandTest() { NewChart(); }

    // Destroys the previous chart, so references got from Series() before the call are dead after
    // it. The handler is set once the layout is built, so attaching the series does not count as a
    // repaint.
    void NewChart() {
        chart1 = std::make_unique<chart::TChart>();
        core::CreateChart1(*chart1);
        chart1->SetInvalidateHandler([this] { ++repaints; });
    }

    chart::TLineSeries& Series(int k) { return chart1->Series(static_cast<std::size_t>(k - 1)); }

    std::array<std::size_t, 4> Counts() {
        return {Series(1).Count(), Series(2).Count(), Series(3).Count(), Series(4).Count()};
    }

    // Runs the command; gives the class name and message of its error, or "" when it ended
    // normally. Records which texts it read, in order.
    std::string Solve(std::array<std::string, 4> texts, char32_t separator = U'.') {
        reads.clear();
        repaints = 0;
        try {
            core::SolveCommand(
                [&](int k) {
                    // Noted before the text is handed over, so a text that fails to convert is
                    // listed too: a bad second text gives {1, 2}.
                    reads.push_back(k);
                    return texts[static_cast<std::size_t>(k - 1)];
                },
                separator, *chart1, Series(1), Series(2));
            return "";
        } catch (const rt::Exception& e) {
            // Only the runtime's exceptions become text; anything else goes on to GoogleTest and
            // fails the test.
            return std::string(e.ClassName()) + ": " + e.Message();
        }
    }

    std::unique_ptr<chart::TChart> chart1;
    std::vector<int> reads;
    int repaints = 0; // the calls of the chart's repaint handler during the last command
};

TEST_F(SolveCommandTest, DefaultsGiveFiveHundredAndOneNodes) {
    EXPECT_EQ(Solve({"1", "4", "2", "500"}), "");
    EXPECT_EQ(reads, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Counts(), (std::array<std::size_t, 4>{501, 501, 501, 501}));
    EXPECT_EQ(Series(1).XValue(0), 1.0);
    EXPECT_EQ(Series(1).YValue(0), 2.0);
    EXPECT_NEAR(Series(1).YValue(500), 8.030, 0.001);
    EXPECT_NEAR(Series(2).YValue(500), 54.265, 0.001);
    EXPECT_EQ(Series(3).YValue(500), 8.0);
    // The 2004 additions and the two emptyings call the repaint handler once.
    EXPECT_EQ(repaints, 1);
    // A second run empties the numerical series only.
    EXPECT_EQ(Solve({"1", "4", "2", "500"}), "");
    EXPECT_EQ(Counts(), (std::array<std::size_t, 4>{501, 501, 1002, 1002}));
    EXPECT_EQ(repaints, 1);
    // After the run every repaint request calls the handler again.
    Series(3).Clear();
    Series(4).Clear();
    // One call from the second run and one from each Clear.
    EXPECT_EQ(repaints, 3);
}

TEST_F(SolveCommandTest, FailuresAndWhatTheyLeave) {
    struct Case {
        std::array<std::string, 4> texts;
        std::string error;
        // The first two counts are this run's alone, while the last two add it to the 501 points
        // of the default run: 700 to 720 gives 246 in Series1 and 501 + 246 = 747 in Series3.
        std::array<std::size_t, 4> counts; // after a default run, then this one
        std::vector<int> reads;
    };
    const std::vector<int> all{1, 2, 3, 4};
    // A bad text stops the reading at once, but the limit of 20 equations is checked after all
    // four texts; -1 counts there as 65535. A start of 20000 fails in the start state, since
    // e^20000 is beyond extended precision, so no node is plotted. A node count of 65536 becomes
    // 0, and (1 - 1) / 0 is invalid where (4 - 1) / 0 is a division by zero. From -2 to 2 in 4
    // steps, the nodes -2, -1 and 0 are plotted before the step from 0 fails: 3 points, and 501 +
    // 3 = 504 in the reference curves.
    const Case cases[] = {
        {{"abc", "4", "2", "500"},
         "EConvertError: 'abc' is not a valid floating point value",
         {501, 501, 501, 501},
         {1}},
        {{"1", "4,5", "2", "500"},
         "EConvertError: '4,5' is not a valid floating point value",
         {501, 501, 501, 501},
         {1, 2}},
        {{"1", "4", "2.0", "500"},
         "EConvertError: '2.0' is not a valid integer value",
         {501, 501, 501, 501},
         {1, 2, 3}},
        {{"1", "4", "2", ""},
         "EConvertError: '' is not a valid integer value",
         {501, 501, 501, 501},
         all},
        {{"x", "4", "y", "500"},
         "EConvertError: 'x' is not a valid floating point value",
         {501, 501, 501, 501},
         {1}},
        {{"1", "4", "21", "500"},
         "ERangeError: Number of equations 21 exceeds the limit of 20",
         {501, 501, 501, 501},
         all},
        {{"1", "4", "-1", "500"},
         "ERangeError: Number of equations 65535 exceeds the limit of 20",
         {501, 501, 501, 501},
         all},
        {{"1e4932", "4", "2", "500"}, "EOverflow: Floating point overflow", {0, 0, 501, 501}, all},
        {{"20000", "4", "2", "500"}, "EOverflow: Floating point overflow", {0, 0, 501, 501}, all},
        {{"1", "4", "2", "0"},
         "EZeroDivide: Floating point division by zero",
         {0, 0, 501, 501},
         all},
        {{"1", "1", "2", "65536"},
         "EInvalidOp: Invalid floating point operation",
         {0, 0, 501, 501},
         all},
        {{"0", "4", "2", "500"},
         "EInvalidOp: Invalid floating point operation",
         {1, 1, 502, 502},
         all},
        {{".", "4", "2", "500"},
         "EInvalidOp: Invalid floating point operation",
         {1, 1, 502, 502},
         all},
        {{"-2", "2", "2", "4"},
         "EZeroDivide: Floating point division by zero",
         {3, 3, 504, 504},
         all},
        // e^710 fits the state but not a double: the first node reaches Series1 only.
        {{"710", "720", "2", "500"}, "EOverflow: Floating point overflow", {1, 0, 501, 501}, all},
        {{"700", "720", "2", "500"},
         "EOverflow: Floating point overflow",
         {246, 246, 747, 746},
         all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts[0] + " " + c.texts[1] + " " + c.texts[2] + " " + c.texts[3]);
        NewChart();
        // Fills all four series first, so that afterwards 501 shows a series left alone and 0 an
        // emptied one.
        ASSERT_EQ(Solve({"1", "4", "2", "500"}), "");
        EXPECT_EQ(Solve(c.texts), c.error);
        EXPECT_EQ(Counts(), c.counts);
        EXPECT_EQ(reads, c.reads);
        // A run that began emptied the series and called the repaint handler once, whatever it
        // left; a command refused before that called it not at all.
        const bool refused =
            c.error.starts_with("EConvertError") || c.error.starts_with("ERangeError");
        EXPECT_EQ(repaints, refused ? 0 : 1);
        // No fault flag may outlast the command, whichever way it ended.
        EXPECT_EQ(rt::fpu::Status() & rt::fpu::kFaults, 0);
        // However it ended, the next run calls the handler once again.
        ASSERT_EQ(Solve({"1", "4", "2", "500"}), "");
        EXPECT_EQ(repaints, 1);
    }
}

TEST_F(SolveCommandTest, CountsKeepTheirLowSixteenBits) {
    struct Case {
        std::int32_t converted;
        std::uint16_t count;
    };
    // 65538 is 65536 + 2 and gives 2; -65535 is 0xFFFF0001 in two's complement and gives 1.
    const Case cases[] = {{2, 2},      {0, 0},      {65538, 2},     {65536, 0},        {-65536, 0},
                          {-1, 65535}, {-65535, 1}, {INT32_MIN, 0}, {INT32_MAX, 65535}};
    for (const Case& c : cases) {
        EXPECT_EQ(core::LowWord(c.converted), c.count) << c.converted;
    }
    // The texts run as their counts do.
    ASSERT_EQ(Solve({"1", "4", "65538", "500"}), "");
    // The 65538 equations ran instead of being refused, since the limit is applied to the low
    // word, 2.
    std::vector<double> wide;
    Series(1).ForEach([&](double, double y, chart::TColor) { wide.push_back(y); });
    // Both hexadecimal spellings are read; 0x101F4 is 65536 + 500 and so runs as 500 steps.
    ASSERT_EQ(Solve({"1", "4", "$2", "0x101F4"}), "");
    std::vector<double> hex;
    Series(1).ForEach([&](double, double y, chart::TColor) { hex.push_back(y); });
    EXPECT_EQ(wide, hex);
    // -1 is kept as 65535 steps, which makes 65536 nodes.
    EXPECT_EQ(Solve({"1", "4", "2", "-1"}), "");
    EXPECT_EQ(Series(1).Count(), 65536u);
}

TEST_F(SolveCommandTest, EquationCounts) {
    // Twenty components is the capacity of the vectors, and allowed.
    EXPECT_EQ(Solve({"1", "4", "20", "500"}), "");
    EXPECT_EQ(Series(1).Count(), 501u);
    std::vector<double> twenty;
    Series(2).ForEach([&](double, double y, chart::TColor) { twenty.push_back(y); });
    EXPECT_EQ(Solve({"1", "4", "2", "500"}), "");
    std::vector<double> two;
    Series(2).ForEach([&](double, double y, chart::TColor) { two.push_back(y); });
    // Components 3 to 20 have no influence on the second one, so the curves agree exactly, not
    // just closely.
    EXPECT_EQ(twenty, two);

    // With one equation y2 stays at its start value e^1 while y1 is stepped; with none, y1 stays
    // at 2a = 2 too.
    ASSERT_EQ(Solve({"1", "4", "1", "50"}), "");
    for (std::size_t i = 0; i < Series(2).Count(); ++i) {
        EXPECT_EQ(Series(2).YValue(i), static_cast<double>(solver::Exp(1.0L)));
    }
    EXPECT_GT(Series(1).YValue(50), 2.0);
    ASSERT_EQ(Solve({"1", "4", "0", "50"}), "");
    for (std::size_t i = 0; i < Series(1).Count(); ++i) {
        EXPECT_EQ(Series(1).YValue(i), 2.0);
    }
}

TEST_F(SolveCommandTest, DecimalSeparatorComesFromTheCaller) {
    EXPECT_EQ(Solve({"1,5", "4", "2", "10"}, U','), "");
    EXPECT_EQ(Series(1).XValue(0), 1.5);
    // The caller's separator replaces the point rather than being accepted beside it.
    EXPECT_EQ(Solve({"1.5", "4", "2", "10"}, U','),
              "EConvertError: '1.5' is not a valid floating point value");
    EXPECT_EQ(Solve({"1.5", "4", "2", "10"}, U'.'), "");
    // Blanks may stand on both sides of a floating-point text, but only before an integer.
    EXPECT_EQ(Solve({" 1 ", "4", " 2", "10"}, U'.'), "");
    EXPECT_EQ(Solve({"1", "4", "2 ", "10"}, U'.'),
              "EConvertError: '2 ' is not a valid integer value");
}

TEST_F(SolveCommandTest, BackwardsAndEmptyIntervals) {
    // The start node is plotted first and the later ones are sorted in front of it, so x = 4 ends
    // at index 500. Nodes 0.006 apart stay distinct as doubles, hence the strict comparison.
    ASSERT_EQ(Solve({"4", "1", "2", "500"}), "");
    ASSERT_EQ(Series(1).Count(), 501u);
    for (std::size_t i = 1; i < Series(1).Count(); ++i) {
        EXPECT_LT(Series(1).XValue(i - 1), Series(1).XValue(i));
    }
    EXPECT_EQ(Series(1).XValue(500), 4.0);
    // The step is 0, so each node repeats the start: x = 2 and y1 = 2a = 4.
    ASSERT_EQ(Solve({"2", "2", "2", "5"}), "");
    for (std::size_t i = 0; i < Series(1).Count(); ++i) {
        EXPECT_EQ(Series(1).XValue(i), 2.0);
        EXPECT_EQ(Series(1).YValue(i), 4.0);
    }
}

} // namespace
