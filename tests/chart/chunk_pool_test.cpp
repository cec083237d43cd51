// The pool of the points' chunks: blocks are distinct and aligned, freed ones are used again,
// and slabs whose blocks are all free go back to the system.
#include "chart/chunk_pool.h"
#include "chart/series.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace {

using chart::detail::BlockPool;

TEST(BlockPool, BlocksAreAlignedDistinctAndHoldWhatIsWritten) {
    BlockPool pool(1000);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 5000; ++i) { // spans several slabs
        auto* b = static_cast<unsigned char*>(pool.Allocate());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
        std::memset(b, i & 0xFF, 1000);
        blocks.push_back(b);
    }
    EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (int i = 0; i < 5000; ++i) {
        const unsigned char* b = blocks[static_cast<std::size_t>(i)];
        ASSERT_TRUE(std::all_of(b, b + 1000, [i](unsigned char c) { return c == (i & 0xFF); }))
            << i;
    }
    EXPECT_GE(pool.MappedBytes(), 5000u * 1000u);
    for (unsigned char* b : blocks) {
        pool.Free(b);
    }
}

TEST(BlockPool, FreedBlocksAreUsedAgainAndEmptySlabsGoBack) {
    BlockPool pool(16 * 1024);
    std::vector<void*> blocks;
    for (int i = 0; i < 2000; ++i) {
        blocks.push_back(pool.Allocate());
    }
    const std::size_t full = pool.MappedBytes();
    ASSERT_GE(full, 2000u * 16 * 1024);
    // Free half in a random order, then allocate as many: no new memory is taken.
    std::mt19937 rng(3);
    std::shuffle(blocks.begin(), blocks.end(), rng);
    std::vector<void*> kept(blocks.begin(), blocks.begin() + 1000);
    for (std::size_t i = 1000; i < blocks.size(); ++i) {
        pool.Free(blocks[i]);
    }
    for (int i = 0; i < 1000; ++i) {
        kept.push_back(pool.Allocate());
    }
    EXPECT_EQ(pool.MappedBytes(), full);
    EXPECT_EQ(std::set<void*>(kept.begin(), kept.end()).size(), kept.size());
    for (void* b : kept) {
        pool.Free(b);
    }
    // A couple of empty slabs stay for the next additions; the rest went back.
    EXPECT_LE(pool.MappedBytes(), 2 * BlockPool::kSlab);
}

TEST(BlockPool, EmptyingASeriesGivesItsMemoryBack) {
    const std::size_t before = chart::detail::Segment::BytesMapped();
    chart::TLineSeries s("Series3");
    for (int run = 0; run < 8; ++run) {
        for (int k = 0; k <= 65535; ++k) {
            s.AddXY(1 + 3.0 * k / 65535, k, "", chart::clGreen);
        }
    }
    EXPECT_GE(chart::detail::Segment::BytesMapped(), before + 8u * 65536 * 16);
    s.Clear();
    EXPECT_LE(chart::detail::Segment::BytesMapped(), before + 2 * BlockPool::kSlab);
}

} // namespace
