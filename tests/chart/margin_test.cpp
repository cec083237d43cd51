// SPDX-License-Identifier: MIT
// The chart's margin below the process's limit of address space: points are refused while the
// margin is still free, the series keeps what it had, and the memory left serves the rest of
// the program. A binary of its own, as it lowers the process's limit.
#include "address_space.h"
#include "chart/model/large_arrays.h"
#include "chart/model/series.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// While it lives, the process may map `room` bytes more than it has.
class TAddressSpaceLimit {
public:
    explicit TAddressSpaceLimit(std::size_t room) {
        getrlimit(RLIMIT_AS, &old_);
        rlimit limit = old_;
        limit.rlim_cur = MappedBytes() + room;
        EXPECT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
        limit_ = limit.rlim_cur;
    }
    ~TAddressSpaceLimit() { setrlimit(RLIMIT_AS, &old_); }
    TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
    TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;

    std::size_t Left() const { return limit_ - MappedBytes(); }

private:
    rlimit old_{};
    std::size_t limit_ = 0;
};

// Runs of 65536 points on one grid, one after another as Series3 takes them, until the chart
// refuses a point; the points added.
std::size_t AddUntilRefused(chart::TLineSeries& series) {
    std::size_t added = 0;
    try {
        for (;;) {
            for (int i = 0; i < 65536; ++i) {
                series.AddXY(i, 2.0 * i, {}, chart::clTeeColor);
                ++added;
            }
        }
    } catch (const std::bad_alloc&) {
    }
    return added;
}

TEST(MemoryMargin, PointsAreRefusedWhileTheMarginIsFreeAndTheSeriesKeepsItsPoints) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps its shadow memory beyond any limit of address space";
#endif
    chart::TChart chart;
    chart::TLineSeries& series = chart.AddSeries("Series3");
    const TAddressSpaceLimit limit(std::size_t{160} << 20);
    const std::size_t added = AddUntilRefused(series);
    ASSERT_GT(added, std::size_t{65536});
    // The margin stands free, but for what arrays below the checked size took.
    EXPECT_GE(limit.Left(), chart::kMemoryMargin - (std::size_t{4} << 20));
    EXPECT_EQ(series.Count(), added);
    EXPECT_EQ(series.XValue(0), 0.0);
    EXPECT_EQ(series.XValue(added - 1), 65535.0);
    EXPECT_EQ(series.YValue(added - 1), 2 * 65535.0);
    // The rest of the program has that room.
    void* block = std::malloc(std::size_t{32} << 20);
    EXPECT_NE(block, nullptr);
    std::free(block);
    // Memory freed by the chart is its own again.
    series.Clear();
    EXPECT_GE(AddUntilRefused(series), added / 2);
}

} // namespace
