#pragma once
// A standard allocator over BulkMemory, for containers that hold what loading decodes (a mesh
// frame is one std::vector of floats, and for a large mesh it is megabytes of fresh memory).

#include "core/BulkMemory.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <typename T> class BulkAllocator {
public:
    using value_type = T;

    BulkAllocator() = default;
    template <typename U> BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        static_assert(alignof(T) <= BulkMemory::Alignment);
        if (count > SIZE_MAX / 2 / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        std::uint8_t* block = BulkMemory::Allocate(count * sizeof(T));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return reinterpret_cast<T*>(block);
    }

    void deallocate(T* memory, std::size_t) noexcept {
        BulkMemory::Release(reinterpret_cast<std::uint8_t*>(memory));
    }

    // Default-initialised elements: a vector sized by its count constructor or resize is left
    // unwritten instead of zeroed, as every decoder writes each float it keeps.
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    // Every BulkAllocator can release what any other one allocated.
    template <typename U> bool operator==(const BulkAllocator<U>&) const noexcept { return true; }
};
