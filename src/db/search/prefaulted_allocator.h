// The allocator of the search's arrays sized by product id (a million entries on a large
// catalogue): each large one is a memory map of its own whose pages are all made present in one
// system call, and that goes back to the system as soon as the array is freed.
//
// Filled the usual way, such an array takes a page fault per 4 KB page on first write; on the
// machines measured a fault costs 10-20 microseconds, so the 30 MB of arrays of a 1,000,000-product
// index cost about 95 ms in faults alone, where making the pages present in one call costs 6 ms.
// Freed, the map is gone at once, so the memory of a dropped index never lingers in the
// allocator's free lists.
//
// Invariants:
//  1. A block of at least kMappedFrom bytes is a private anonymous map made present at once
//     (zero-filled, as the system hands out pages); a smaller one comes from operator new.
//     allocate and deallocate decide by the same size, so each block goes back the way it came.
//  2. Meant for arrays resized once to their final size: a block's whole capacity is made
//     present, so an array grown element by element would hold its spare capacity resident.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace tdm::repo {

template <typename T>
struct PrefaultedAllocator {
    using value_type = T;
    static constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

    PrefaultedAllocator() = default;
    template <typename U>
    PrefaultedAllocator(const PrefaultedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedFrom) return static_cast<T*>(::operator new (bytes, std::align_val_t{alignof(T)}));
        void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedFrom) {
            ::operator delete (block, std::align_val_t{alignof(T)});
        } else {
            ::munmap(block, bytes);
        }
    }

    template <typename U>
    bool operator==(const PrefaultedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tdm::repo
