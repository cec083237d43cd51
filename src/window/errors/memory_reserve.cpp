// SPDX-License-Identifier: MIT
// The memory reserve: taken, given back and taken again.
#include "window/errors/memory_reserve.h"

#include <QCoreApplication>
#include <exception>
#include <new>
#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace window {

namespace {

struct TReserve {
    void* at = nullptr;
    std::size_t size = 0;
    std::size_t wanted = kMemoryReserveSize;
};

TReserve& TheReserve() noexcept {
    static TReserve reserve;
    return reserve;
}

} // namespace

void PrepareForOutOfMemory() {
    RetakeMemoryReserve();
}

bool MemoryReserveHeld() noexcept {
    return TheReserve().at != nullptr;
}

void SpendMemoryReserve() noexcept {
    TReserve& r = TheReserve();
    if (r.at) {
        munmap(r.at, r.size);
        r.at = nullptr;
        r.size = 0;
    }
}

bool RetakeMemoryReserve() noexcept {
    TReserve& r = TheReserve();
    if (r.at) {
        return true;
    }
    const auto map = [&r] {
        return mmap(nullptr, r.wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    };
    void* at = map();
#if defined(__GLIBC__)
    // Memory freed into the heap stays there, kept on purpose for the chart's next arrays
    // (chart::TuneHeap): it is given back only when the reserve cannot be had without it.
    if (at == MAP_FAILED) {
        malloc_trim(0);
        at = map();
    }
#endif
    if (at == MAP_FAILED) {
        return false;
    }
    r.at = at;
    r.size = r.wanted;
    return true;
}

void SetMemoryReserveSize(std::size_t bytes) noexcept {
    TReserve& r = TheReserve();
    r.wanted = bytes;
    if (r.at && r.size != bytes) {
        SpendMemoryReserve();
        RetakeMemoryReserve();
    }
}

bool OutOfMemoryInFlight() noexcept {
    if (!std::current_exception()) {
        return false;
    }
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString WithRoomForDialog(const std::function<QString()>& open) {
    if (!RetakeMemoryReserve()) {
        throw EOutOfMemory(QCoreApplication::translate("window::MemoryReserve",
                                                       "Not enough memory to open the file dialog")
                               .toStdString());
    }
    SpendMemoryReserve();
    struct TRetake {
        ~TRetake() { RetakeMemoryReserve(); }
    } retake;
    return open();
}

} // namespace window
