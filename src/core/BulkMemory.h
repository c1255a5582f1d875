#pragma once
// Memory for the large, short-lived blocks of loading: decoded images, from the decoder that fills
// them to the upload that releases them, and mesh frames (through BulkAllocator). These are the
// largest fresh blocks the program asks for, and what a fresh block costs is not its bytes but the
// page faults of their first touch (about 2 ms per MB against a few microseconds for memory the
// heap already holds). A large block is therefore mapped on its own and asked to be backed by huge
// pages: one fault per 2 MiB instead of one per 4 KiB. Small blocks come from the heap, which
// usually has them warm.

#include <cstddef>
#include <cstdint>
#include <memory>

// Under AddressSanitizer every block comes from the heap, so that its bounds stay checked.
#if defined(__SANITIZE_ADDRESS__)
#define DONT_CRASH_BULK_MEMORY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DONT_CRASH_BULK_MEMORY_SANITIZED 1
#endif
#endif

class BulkMemory {
public:
#if defined(__linux__) && !defined(DONT_CRASH_BULK_MEMORY_SANITIZED)
    static constexpr bool MapsLargeBlocks = true;
#else
    static constexpr bool MapsLargeBlocks = false;
#endif
    // Blocks of at least this many bytes are mapped on their own (where MapsLargeBlocks). Half a
    // huge page, so a mapped block never commits more than twice what it holds.
    static constexpr std::size_t LargeBytes = std::size_t{1} << 20;

    // Every block starts on a multiple of this.
    static constexpr std::size_t Alignment = 16;

    // `bytes` bytes, not zero-filled, or null when there is not enough memory.
    static std::uint8_t* Allocate(std::size_t bytes);
    // Releases a block from Allocate; null is ignored.
    static void Release(std::uint8_t* memory);

    // When set, asked before each block is obtained: true makes Allocate return null as if the
    // system had no room. Tests install one to show that loading survives an allocation it cannot
    // have. Returns the one set before; null asks nobody.
    using Refusal = bool (*)(std::size_t bytes);
    static Refusal SetRefusal(Refusal refusal);

    struct Releaser {
        void operator()(std::uint8_t* memory) const { Release(memory); }
    };
    // What a decoder hands over: the block, released when the owner lets it go.
    using Pointer = std::unique_ptr<std::uint8_t[], Releaser>;
};
