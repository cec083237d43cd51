// SPDX-License-Identifier: MIT
// Large arrays mapped on huge pages, the spare pages that freed ones leave, the moves of pages
// between arrays, and the heap's settings for the smaller arrays.
#include "chart/model/large_arrays.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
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
struct TSparePages {
    static constexpr std::size_t kMost = 4; // the first two pages of X and of Y
    std::mutex lock;
    char* pages[kMost] = {};
    std::size_t count = 0;
};

TSparePages& Spares() {
    static TSparePages spares;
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

// Arrays from this size on are checked against the limits of the process.
constexpr std::size_t kCheckedArray = std::size_t{64} << 10;

// The address space and the data that the process may have, each the most when unlimited.
struct TLimits {
    std::size_t space = std::numeric_limits<std::size_t>::max();
    std::size_t data = std::numeric_limits<std::size_t>::max();
    bool Any() const noexcept {
        return space != std::numeric_limits<std::size_t>::max() ||
               data != std::numeric_limits<std::size_t>::max();
    }
};

TLimits Limits() noexcept {
    TLimits limits;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        limits.space = static_cast<std::size_t>(limit.rlim_cur);
    }
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        limits.data = static_cast<std::size_t>(limit.rlim_cur);
    }
    return limits;
}

// The address space and the data that the process has now, as the system counts them against
// its limits; zeros when the system does not say. Read without the heap, which may be full.
struct TUsage {
    std::size_t space = 0;
    std::size_t data = 0;
};

TUsage Usage() noexcept {
    TUsage usage;
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return usage;
    }
    char text[160];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) {
        return usage;
    }
    text[n] = '\0';
    // Pages: size, resident, shared, text, library, data (with the stack), dirty.
    std::size_t fields[6] = {};
    const char* c = text;
    for (std::size_t& field : fields) {
        while (*c == ' ') {
            ++c;
        }
        while (*c >= '0' && *c <= '9') {
            field = field * 10 + static_cast<std::size_t>(*c++ - '0');
        }
    }
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    usage.space = fields[0] * page;
    usage.data = fields[5] * page;
    return usage;
}

// Whether the process, with what it has now and `bytes` more, stays the margin below each of
// its limits.
bool LeavesMargin(const TLimits& limits, const TUsage& usage, std::size_t bytes) noexcept {
    const auto within = [bytes](std::size_t used, std::size_t limit) {
        return limit < kMemoryMargin ||
               (used <= limit - kMemoryMargin && bytes <= limit - kMemoryMargin - used);
    };
    return within(usage.space, limits.space) && within(usage.data, limits.data);
}

void* MapArray(std::size_t bytes, TArrayFree& free) {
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

} // namespace

void* AllocateArray(std::size_t bytes, TArrayFree& free) {
    free = TArrayFree{};
    if (bytes >= kCheckedArray) {
        // Counted as new address space even where the heap has the bytes free: near the
        // margin, the chart takes no more large arrays either way.
        const TLimits limits = Limits();
        if (limits.Any() && !LeavesMargin(limits, Usage(), bytes)) {
            throw std::bad_alloc();
        }
    }
    return bytes < kHugeArray ? ::operator new[](bytes) : MapArray(bytes, free);
}

void TArrayFree::operator()(void* p) const noexcept {
    if (huge) {
        // The pages given away are the first ones; the system may have mapped others in their
        // place since. Of the others, those with memory behind them go to the spare pages while
        // there is room.
        char* const first = static_cast<char*>(p) + given;
        char* const end = static_cast<char*>(p) + bytes;
        TSparePages& spares = Spares();
        const std::lock_guard<std::mutex> hold(spares.lock);
        std::size_t kept = 0;
        // The pages from `page` to `unmapped` go, the spare ones stay where they are.
        char* unmapped = end;
        for (char* page = end; page > first && spares.count < TSparePages::kMost;) {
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
    TSparePages& spares = Spares();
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
