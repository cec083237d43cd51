// SPDX-License-Identifier: MIT
// Every form of the global operator new and delete replaced, for a test binary that makes
// allocations fail on demand. The forms that allocate ask RefuseAllocation, which the test
// binary defines, before taking the memory from malloc (aligned: posix_memalign); every form
// that frees gives it back with free. So plain, array, aligned and nothrow allocations are all
// refused alike, and whatever one form allocates, any matching delete frees, with nothing
// allocated elsewhere freed here (what AddressSanitizer reports as a mismatch).
#pragma once

#include <cstddef>

// Whether the allocation of bytes is to fail: std::bad_alloc, or nullptr from the nothrow
// forms. Called for each allocation, from any thread.
bool RefuseAllocation(std::size_t bytes) noexcept;
