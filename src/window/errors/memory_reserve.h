// SPDX-License-Identifier: MIT
// The end of memory: a reserve of address space given back when an allocation fails.
// The program keeps a reserve of address space that it does not use; when an allocation fails
// (std::bad_alloc), the reserve goes back to the system, so that what has to follow (the error
// box, a file dialog with its thread and window buffers) finds the memory it needs, and it is
// taken again as soon as the system can give it. A file dialog opens only when the reserve
// could be taken, and has the reserve's memory while it is up.
//
// The reserve is mapped but never touched: it costs no memory, only the address space and the
// commit charge that a limit on either (ulimit -v, strict overcommit) counts, which are the
// limits that make an allocation fail.
#pragma once

#include "runtime/exceptions.h"

#include <QString>
#include <cstddef>
#include <functional>

namespace window {

// Not enough memory for what was asked (a file dialog): said instead of trying and crashing.
class EOutOfMemory : public rt::Exception {
public:
    using rt::Exception::Exception;
    const char* ClassName() const noexcept override { return "EOutOfMemory"; }
};

// The size of the reserve: enough for a file dialog's thread stack, its window buffers and what
// Qt allocates for it.
inline constexpr std::size_t kMemoryReserveSize = std::size_t{64} << 20;

// At the start, once chart::TuneHeap has made every thread's allocations come from the one heap
// (a new heap per thread would take 64 MiB of address space of its own): the reserve is taken.
void PrepareForOutOfMemory();

// Whether the reserve is held now.
bool MemoryReserveHeld() noexcept;

// Gives the reserve back to the system (nothing when it is not held).
void SpendMemoryReserve() noexcept;

// Takes the reserve again unless it is held; only when the system cannot give that much does
// the heap give back what it keeps unused, and then it is tried once more. False while the
// system still cannot give it.
bool RetakeMemoryReserve() noexcept;

// The reserve's size from now on (it is taken again at that size); tests ask for more than any
// system gives.
void SetMemoryReserveSize(std::size_t bytes) noexcept;

// Whether the exception in flight is std::bad_alloc (or derived from it); call it only inside
// a catch block. The one function that tells the end of memory from other errors: the error
// display asks it both for the reserve and for the text "Out of memory".
bool OutOfMemoryInFlight() noexcept;

// Runs open, a dialog, once the reserve has been taken, with the reserve given back while
// open runs, and takes it again afterwards. EOutOfMemory "Not enough memory to open the file
// dialog" when the reserve cannot be taken; open does not run then.
QString WithRoomForDialog(const std::function<QString()>& open);

} // namespace window
