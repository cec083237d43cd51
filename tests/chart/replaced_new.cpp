// SPDX-License-Identifier: MIT
#include "replaced_new.h"

#include <cstdlib>
#include <new>

namespace {

// Passes the requested size to RefuseAllocation unchanged, 0 included, and gives nullptr both for
// a refusal and for a malloc that fails.
void* TryAllocate(std::size_t n) noexcept {
    // malloc(0) may return nullptr, which Allocate would turn into std::bad_alloc, so a request
    // for 0 bytes takes 1.
    return RefuseAllocation(n) ? nullptr : std::malloc(n == 0 ? 1 : n);
}

void* TryAllocate(std::size_t n, std::align_val_t align) noexcept {
    if (RefuseAllocation(n)) {
        return nullptr;
    }
    // posix_memalign rejects an alignment that is not a multiple of the pointer size: with 8-byte
    // pointers, 4 becomes 8 and 64 stays 64.
    const std::size_t alignment = static_cast<std::size_t>(align) < sizeof(void*)
                                      ? sizeof(void*)
                                      : static_cast<std::size_t>(align);
    void* p = nullptr;
    return posix_memalign(&p, alignment, n == 0 ? 1 : n) == 0 ? p : nullptr;
}

// An empty pack picks the malloc overload of TryAllocate, an std::align_val_t the posix_memalign
// one.
template <class... Align>
void* Allocate(std::size_t n, Align... align) {
    if (void* p = TryAllocate(n, align...)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
// Goes round Allocate, as an exception leaving a noexcept function would end the program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return TryAllocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return TryAllocate(n);
}
void* operator new(std::size_t n, std::align_val_t align) {
    return Allocate(n, align);
}
void* operator new[](std::size_t n, std::align_val_t align) {
    return Allocate(n, align);
}
void* operator new(std::size_t n, std::align_val_t align, const std::nothrow_t&) noexcept {
    return TryAllocate(n, align);
}
void* operator new[](std::size_t n, std::align_val_t align, const std::nothrow_t&) noexcept {
    return TryAllocate(n, align);
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// Runs when a constructor throws within a new (std::nothrow) expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// free takes memory from posix_memalign too, so the alignment is not needed here.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
