// Memory for the chunks of the series' points.
//
// A series holding millions of points touches hundreds of megabytes of new memory, and on
// many machines it is the first touch of each 4 KiB page, not the copying, that costs. The
// pool therefore takes memory from the system in slabs of 2 MiB, aligned so that the system
// can back each with one huge page, and cuts them into blocks of one size. Freed blocks are
// used again first; a slab whose blocks are all free goes back to the system, except for a
// few kept for the next additions. The pool may be used from several threads.
#pragma once

#include <cstddef>
#include <mutex>

namespace chart::detail {

class BlockPool {
public:
    static constexpr std::size_t kSlab = std::size_t{2} << 20;

    // Blocks of at least `size` bytes, aligned to 64 bytes.
    explicit BlockPool(std::size_t size);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // std::bad_alloc when the system has no memory left.
    void* Allocate();
    void Free(void* block);

    // The bytes taken from the system and not yet given back.
    std::size_t MappedBytes() const;

private:
    struct Slab;

    Slab* NewSlab();
    void Unlist(Slab* slab);

    mutable std::mutex mutex_;
    std::size_t request_;
    std::size_t size_;
    std::size_t perSlab_;
    Slab* partial_ = nullptr; // the slabs with a free block, in a doubly linked list
    std::size_t slabs_ = 0;
    std::size_t emptySlabs_ = 0;
};

} // namespace chart::detail
