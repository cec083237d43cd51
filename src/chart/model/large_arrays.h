// SPDX-License-Identifier: MIT
// The memory of the chart's large arrays of points: arrays mapped on their own on huge pages,
// whose pages move from array to array, and the C library's heap as the program keeps it.
#pragma once

#include <cstddef>
#include <memory>

namespace chart {

// The C library's heap as the program keeps it: called once at start-up, before any thread.
//
// The points come and go in arrays of up to megabytes; the chart maps the largest itself, the
// others come from the C library. By default the C library gives such memory back to the
// system as soon as it is freed and takes fresh pages for the next array, each page then
// costing a fault on its first use; a run into a fresh chart spends more time in those faults
// than in its arithmetic. Freed memory is kept in the process for the arrays that follow.
//
// Every thread's allocations come from the one heap: a new heap per thread would take 64 MiB
// of address space of its own, which a limit on address space counts like any other memory.
void TuneHeap();

// The address space that the chart leaves free below the process's limits of address space and
// of data (ulimit -v, ulimit -d), for the window to go on working: an array that would take the
// process closer to a limit is refused with std::bad_alloc, as if the system had no more.
inline constexpr std::size_t kMemoryMargin = std::size_t{64} << 20;

// The memory of the large arrays of points, which are mapped on their own rather than taken
// from the C library's heap.
std::size_t MappedArrayBytes() noexcept;

// Arrays of plain values, left unset. Large ones are mapped on their own, on whole huge pages,
// which the system is asked to back as such: an array of millions of points then costs a few
// page faults instead of one for every 4 KiB, and reading across it misses the address cache
// far less often. A merge moves the pages of such arrays from the points it has merged to the
// array it merges into, so that the pages it fills are not new ones that the system must clear
// first.
struct TArrayFree {
    bool huge = false;
    std::size_t bytes = 0; // of the mapping of a large array
    std::size_t given = 0; // of its pages moved to another array
    void operator()(void* p) const noexcept;
};
template <class T>
using TArray = std::unique_ptr<T[], TArrayFree>;
// An array of at least `bytes`, which `free` gives back; std::bad_alloc when the system has no
// memory for it, or when it would leave less than kMemoryMargin below a limit.
void* AllocateArray(std::size_t bytes, TArrayFree& free);
template <class T>
TArray<T> NewArray(std::size_t n) {
    TArrayFree free;
    void* p = AllocateArray(n * sizeof(T), free);
    return TArray<T>(static_cast<T*>(p), free);
}
// The huge pages of a large array, and the places of a double in one.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;
inline constexpr std::size_t kPagePlaces = kHugePage / sizeof(double);
// Moves up to `count` of the spare pages, which freed large arrays leave, to the pages of large
// array b from `at` on; returns how many moved.
std::size_t TakeSparePages(TArray<double>& b, std::size_t count, std::size_t at) noexcept;
// Moves up to `count` pages of large array a, the first ones it still holds, to the pages of
// large array b from `at` on, which then hold what a's held; the pages are gone from a. Returns
// how many moved: none unless both are large, fewer should the system refuse.
std::size_t MovePages(TArray<double>& a, std::size_t count, TArray<double>& b,
                      std::size_t at) noexcept;

} // namespace chart
