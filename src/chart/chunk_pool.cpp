#include "chart/chunk_pool.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define CHART_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHART_POOL_ASAN 1
#endif
#endif

#ifdef CHART_POOL_ASAN
#include <cstdio>
#include <cstdlib>
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define CHART_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define CHART_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
// The leak checker does not look into mapped memory by itself: what the blocks point to would
// look leaked.
#define CHART_ROOT(p, n) __lsan_register_root_region(p, n)
#define CHART_UNROOT(p, n) __lsan_unregister_root_region(p, n)
#else
#define CHART_POISON(p, n) ((void)(p), (void)(n))
#define CHART_UNPOISON(p, n) ((void)(p), (void)(n))
#define CHART_ROOT(p, n) ((void)(p), (void)(n))
#define CHART_UNROOT(p, n) ((void)(p), (void)(n))
#endif

namespace chart::detail {

namespace {

constexpr std::size_t kAlign = 64;
// Empty slabs kept for the next additions rather than given back at once.
constexpr std::size_t kKeepEmpty = 2;

std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

} // namespace

// The head of a slab; its blocks follow.
struct BlockPool::Slab {
    Slab* prev = nullptr; // in the list of slabs with a free block
    Slab* next = nullptr;
    void* free = nullptr;  // freed blocks, each holding the next one's address
    std::size_t fresh = 0; // blocks never handed out: [fresh, perSlab)
    std::size_t used = 0;
    bool listed = false;
};

#ifdef CHART_POOL_ASAN
// Under AddressSanitizer every block is followed by a poisoned zone, so that a write past a
// block is caught.
constexpr std::size_t kRedZone = 64;
#else
constexpr std::size_t kRedZone = 0;
#endif

BlockPool::BlockPool(std::size_t size)
    : request_(size), size_(RoundUp(size + kRedZone, kAlign)),
      perSlab_((kSlab - RoundUp(sizeof(Slab), kAlign)) / size_) {
    if (perSlab_ == 0) {
        throw std::invalid_argument("BlockPool: blocks larger than a slab");
    }
}

BlockPool::~BlockPool() {
    // Blocks still in use belong to objects that outlive the pool; their slabs stay mapped.
    for (Slab* s = partial_; s;) {
        Slab* next = s->next;
        if (s->used == 0) {
            CHART_UNPOISON(s, kSlab);
            CHART_UNROOT(s, kSlab);
            munmap(s, kSlab);
        }
        s = next;
    }
}

BlockPool::Slab* BlockPool::NewSlab() {
    // Map twice the size and keep the aligned part, so that the slab can be one huge page.
    void* raw =
        mmap(nullptr, 2 * kSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = RoundUp(begin, kSlab);
    if (aligned > begin) {
        munmap(raw, aligned - begin);
    }
    if (aligned + kSlab < begin + 2 * kSlab) {
        munmap(reinterpret_cast<void*>(aligned + kSlab), begin + 2 * kSlab - (aligned + kSlab));
    }
    void* slab = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(slab, kSlab, MADV_HUGEPAGE);
#endif
    Slab* s = new (slab) Slab;
    CHART_ROOT(slab, kSlab);
    CHART_POISON(reinterpret_cast<char*>(slab) + RoundUp(sizeof(Slab), kAlign),
                 kSlab - RoundUp(sizeof(Slab), kAlign));
    ++slabs_;
    ++emptySlabs_;
    return s;
}

void BlockPool::Unlist(Slab* s) {
    if (s->prev) {
        s->prev->next = s->next;
    } else {
        partial_ = s->next;
    }
    if (s->next) {
        s->next->prev = s->prev;
    }
    s->prev = s->next = nullptr;
    s->listed = false;
}

void* BlockPool::Allocate() {
    std::lock_guard lock(mutex_);
    Slab* s = partial_;
    if (!s) {
        s = NewSlab();
        s->listed = true;
        partial_ = s;
    }
    char* base = reinterpret_cast<char*>(s) + RoundUp(sizeof(Slab), kAlign);
    void* block = nullptr;
    if (s->free) {
        block = s->free;
        CHART_UNPOISON(block, sizeof(void*));
        s->free = *static_cast<void**>(block);
        CHART_UNPOISON(block, request_);
    } else {
        block = base + s->fresh * size_;
        CHART_UNPOISON(block, request_);
        ++s->fresh;
    }
    if (s->used++ == 0) {
        --emptySlabs_;
    }
    if (!s->free && s->fresh == perSlab_) {
        Unlist(s);
    }
    return block;
}

void BlockPool::Free(void* block) {
    if (!block) {
        return;
    }
    std::lock_guard lock(mutex_);
    auto* s = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlab - 1));
#ifdef CHART_POOL_ASAN
    if (__asan_address_is_poisoned(block)) {
        std::fprintf(stderr, "BlockPool: block %p freed twice\n", block);
        std::abort();
    }
#endif
    CHART_UNPOISON(block, sizeof(void*));
    *static_cast<void**>(block) = s->free;
    CHART_POISON(block, size_);
    s->free = block;
    if (!s->listed) {
        s->listed = true;
        s->prev = nullptr;
        s->next = partial_;
        if (partial_) {
            partial_->prev = s;
        }
        partial_ = s;
    }
    if (--s->used == 0) {
        if (emptySlabs_ >= kKeepEmpty) {
            Unlist(s);
            --slabs_;
            CHART_UNPOISON(s, kSlab);
            CHART_UNROOT(s, kSlab);
            munmap(s, kSlab);
        } else {
            ++emptySlabs_;
        }
    }
}

std::size_t BlockPool::MappedBytes() const {
    std::lock_guard lock(mutex_);
    return slabs_ * kSlab;
}

} // namespace chart::detail
