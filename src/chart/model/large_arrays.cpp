// SPDX-License-Identifier: MIT
// Large arrays mapped on huge pages, the spare pages that freed ones leave, the moves of pages
// between arrays, and the heap's settings for the smaller arrays.
#include "chart/model/large_arrays.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace chart {

void TuneHeap() {
#if defined(__GLIBC__)
    // Blocks up to 32 MiB (the most the C library allows) from the heap rather than mapped one
    // by one, among them the arrays of points below the size that the chart maps itself, and
    // freed memory given back only beyond 1 GiB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // One heap for every thread.
    mallopt(M_ARENA_MAX, 1);
#endif
}

namespace {

// Arrays from this size on are mapped on their own, on huge pages.
constexpr std::size_t kHugeArray = 2 * kHugePage;

std::atomic<std::size_t> gMappedBytes{0};

// A few pages of freed large arrays, kept for the first pages of the next merge, which would
// otherwise be new ones that the system must clear first.
struct SparePages {
    static constexpr std::size_t kMost = 4; // the first two pages of X and of Y
    std::mutex lock;
    char* pages[kMost] = {};
    std::size_t count = 0;
};

SparePages& Spares() {
    static SparePages spares;
    return spares;
}

// Moves the huge page at `from` to `to`, whose page, never filled, it replaces; the place it
// leaves has no memory. `to` belongs to an array counted whole already.
bool MovePage(char* from, char* to) noexcept {
    if (mremap(from, kHugePage, kHugePage, MREMAP_MAYMOVE | MREMAP_FIXED, to) == MAP_FAILED) {
        return false;
    }
    gMappedBytes.fetch_sub(kHugePage, std::memory_order_relaxed);
    return true;
}

// Whether the page at p has memory behind it.
bool Backed(char* p) noexcept {
    unsigned char resident = 0;
    return mincore(p, 1, &resident) == 0 && (resident & 1) != 0;
}

} // namespace

void* AllocateArray(std::size_t bytes, TArrayFree& free) {
    free = TArrayFree{};
    if (bytes < kHugeArray) {
        return ::operator new[](bytes);
    }
    // Whole huge pages at a huge page's address, so that the advice covers every byte, no other
    // allocation shares them, and they can be moved one by one.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (rounded < bytes || rounded > std::numeric_limits<std::size_t>::max() - kHugePage) {
        throw std::bad_alloc();
    }
    void* const mapped = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    munmap(reinterpret_cast<void*>(aligned + rounded), start + kHugePage - aligned);
    void* const p = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    // Advice only: without huge pages the array works the same.
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    gMappedBytes.fetch_add(rounded, std::memory_order_relaxed);
    free.huge = true;
    free.bytes = rounded;
    return p;
}

void TArrayFree::operator()(void* p) const noexcept {
    if (huge) {
        // The pages given away are the first ones; the system may have mapped others in their
        // place since. Of the others, those with memory behind them go to the spare pages while
        // there is room.
        char* const first = static_cast<char*>(p) + given;
        char* const end = static_cast<char*>(p) + bytes;
        SparePages& spares = Spares();
        const std::lock_guard<std::mutex> hold(spares.lock);
        std::size_t kept = 0;
        // The pages from `page` to `unmapped` go, the spare ones stay where they are.
        char* unmapped = end;
        for (char* page = end; page > first && spares.count < SparePages::kMost;) {
            page -= kHugePage;
            if (Backed(page)) {
                if (page + kHugePage < unmapped) {
                    munmap(page + kHugePage, static_cast<std::size_t>(unmapped - page) - kHugePage);
                }
                unmapped = page;
                spares.pages[spares.count++] = page;
                ++kept;
            }
        }
        if (first < unmapped) {
            munmap(first, static_cast<std::size_t>(unmapped - first));
        }
        gMappedBytes.fetch_sub(bytes - given - kept * kHugePage, std::memory_order_relaxed);
    } else {
        ::operator delete[](p);
    }
}

std::size_t TakeSparePages(TArray<double>& b, std::size_t count, std::size_t at) noexcept {
    if (!b.get_deleter().huge) {
        return 0;
    }
    const std::size_t pages = b.get_deleter().bytes / kHugePage;
    SparePages& spares = Spares();
    const std::lock_guard<std::mutex> hold(spares.lock);
    std::size_t moved = 0;
    for (; moved < count && at + moved < pages && spares.count > 0; ++moved) {
        if (!MovePage(spares.pages[spares.count - 1],
                      reinterpret_cast<char*>(b.get()) + (at + moved) * kHugePage)) {
            break;
        }
        --spares.count;
    }
    return moved;
}

std::size_t MovePages(TArray<double>& a, std::size_t count, TArray<double>& b,
                      std::size_t at) noexcept {
    TArrayFree& from = a.get_deleter();
    if (!from.huge || !b.get_deleter().huge) {
        return 0;
    }
    const std::size_t pages = b.get_deleter().bytes / kHugePage;
    count = std::min(
        {count, from.bytes / kHugePage - from.given / kHugePage, pages - std::min(pages, at)});
    char* const source = reinterpret_cast<char*>(a.get()) + from.given;
    char* const target = reinterpret_cast<char*>(b.get()) + at * kHugePage;
    std::size_t moved = 0;
    for (; moved < count && MovePage(source + moved * kHugePage, target + moved * kHugePage);
         ++moved) {
        from.given += kHugePage;
    }
    return moved;
}

std::size_t MappedArrayBytes() noexcept {
    return gMappedBytes.load(std::memory_order_relaxed);
}

} // namespace chart
