#include "core/BulkMemory.h"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Every block starts with a prefix that records how it was obtained: the length of its own mapping,
// or 0 for a heap block. The block's own bytes start right after it, on a cache line of a mapping
// and on at least Alignment otherwise.
constexpr std::size_t PrefixBytes = 64;
static_assert(PrefixBytes % BulkMemory::Alignment == 0);

// 64-bit heaps align every block well enough; where the heap promises less (wasm32 promises 8), it
// is asked for the alignment explicitly.
constexpr bool HeapAligns = __STDCPP_DEFAULT_NEW_ALIGNMENT__ >= BulkMemory::Alignment;
constexpr std::align_val_t HeapAlignment{BulkMemory::Alignment};

std::uint8_t* HeapAllocate(std::size_t bytes) {
    if constexpr (HeapAligns) {
        return new (std::nothrow) std::uint8_t[bytes];
    } else {
        return static_cast<std::uint8_t*>(::operator new[](bytes, HeapAlignment, std::nothrow));
    }
}

void HeapRelease(std::uint8_t* block) {
    if constexpr (HeapAligns) {
        delete[] block;
    } else {
        ::operator delete[](block, HeapAlignment);
    }
}

#if defined(__linux__)
// The huge page size of x86-64 and of 4 KiB-page ARM64. Where it differs, the advice below gains
// less, and the block is still correct.
constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t value, std::size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// A mapping of `length` bytes (a multiple of the huge page size) that starts on a huge page, so
// that every page of it can be a huge one. Null when the system has no room.
std::uint8_t* MapAligned(std::size_t length) {
    void* reserved = mmap(nullptr, length + HugePageBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) {
        return nullptr;
    }
    auto* const first = static_cast<std::uint8_t*>(reserved);
    auto* const start = reinterpret_cast<std::uint8_t*>(
        RoundUp(reinterpret_cast<std::uintptr_t>(first), HugePageBytes));
    // Give back what lies before and after the aligned block. The rounding moves the start by
    // less than a huge page, so something always lies after it.
    const std::size_t head = static_cast<std::size_t>(start - first);
    if (head != 0) {
        munmap(first, head);
    }
    munmap(start + length, HugePageBytes - head);
    // Advice only: where transparent huge pages are off, the block has ordinary pages.
    madvise(start, length, MADV_HUGEPAGE);
    return start;
}

void Unmap(std::uint8_t* block, std::size_t length) {
    munmap(block, length);
}
#else
// Large blocks are mapped only on Linux (MapsLargeBlocks); elsewhere these are never reached.
constexpr std::size_t HugePageBytes = 1;
std::size_t RoundUp(std::size_t value, std::size_t) {
    return value;
}
std::uint8_t* MapAligned(std::size_t) {
    return nullptr;
}
void Unmap(std::uint8_t*, std::size_t) {}
#endif

BulkMemory::Refusal refusal = nullptr;

} // namespace

BulkMemory::Refusal BulkMemory::SetRefusal(Refusal newRefusal) {
    const Refusal previous = refusal;
    refusal = newRefusal;
    return previous;
}

std::uint8_t* BulkMemory::Allocate(std::size_t bytes) {
    if (bytes > SIZE_MAX / 2) {
        return nullptr; // no system has it, and the rounding below must not wrap
    }
    if (refusal != nullptr && refusal(bytes)) {
        return nullptr;
    }
    std::uint8_t* block = nullptr;
    std::size_t mapped = 0;
    if (MapsLargeBlocks && bytes >= LargeBytes) {
        mapped = RoundUp(PrefixBytes + bytes, HugePageBytes);
        block = MapAligned(mapped);
        if (block == nullptr) {
            return nullptr;
        }
    } else {
        block = HeapAllocate(PrefixBytes + bytes);
        if (block == nullptr) {
            return nullptr;
        }
    }
    std::memcpy(block, &mapped, sizeof mapped);
    return block + PrefixBytes;
}

void BulkMemory::Release(std::uint8_t* memory) {
    if (memory == nullptr) {
        return;
    }
    std::uint8_t* const block = memory - PrefixBytes;
    std::size_t mapped = 0;
    std::memcpy(&mapped, block, sizeof mapped);
    if (mapped != 0) {
        Unmap(block, mapped);
    } else {
        HeapRelease(block);
    }
}
