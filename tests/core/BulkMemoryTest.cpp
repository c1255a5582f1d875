/*
 * Exercises the block allocator and the vector allocator built on it, with sizes on both sides of
 * the point where large blocks may be mapped instead of taken from the heap. Blocks are filled
 * with a pattern and read back, impossible sizes must give null, and a growing vector must keep
 * its elements. On Linux, the last test also asks the kernel whether a released block's pages are
 * gone.
 */
#include "core/BulkMemory.h"
#include "core/BulkAllocator.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t Large = BulkMemory::LargeBytes;
// 2 MiB, or 2097152 bytes.
constexpr std::size_t HugePage = std::size_t{2} << 20;

// Sizes on both sides of the heap/mapping split and of the huge page boundaries, where a block
// that is one byte short would show.
const std::vector<std::size_t> Sizes{
    0, 1, 4095, Large - 1, Large, HugePage - 64, HugePage - 63, HugePage, 3 * Large + 5};

// Without the shifted term the pattern would repeat every 256 bytes, making all 4096-byte pages of
// a block alike. Adding offset >> 12 makes neighbouring pages differ, so a page that appears in
// the wrong place is noticed.
std::uint8_t Pattern(std::size_t block, std::size_t offset) {
    return static_cast<std::uint8_t>(block * 31 + offset * 7 + (offset >> 12));
}

TEST(BulkMemory, BlocksHoldEveryByteAndDoNotOverlap) {
    std::vector<std::uint8_t*> blocks;
    for (std::size_t size : Sizes) {
        blocks.push_back(BulkMemory::Allocate(size));
        ASSERT_NE(blocks.back(), nullptr) << size << " bytes";
    }
    // All blocks are filled before the first is checked; an overlap would otherwise be hidden by
    // checking each block right after writing it.
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        for (std::size_t i = 0; i < Sizes[b]; ++i) {
            blocks[b][i] = Pattern(b, i);
        }
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < Sizes[b]; ++i) {
            wrong += blocks[b][i] != Pattern(b, i);
        }
        EXPECT_EQ(wrong, 0u) << "block of " << Sizes[b] << " bytes was written over";
        BulkMemory::Release(blocks[b]);
    }
}

TEST(BulkMemory, ImpossibleSizesFailAndNullIsIgnored) {
    EXPECT_EQ(BulkMemory::Allocate(SIZE_MAX), nullptr);
    EXPECT_EQ(BulkMemory::Allocate(SIZE_MAX / 2 + 1), nullptr);
    BulkMemory::Release(nullptr);
    BulkMemory::Pointer empty;
    empty.reset();
    EXPECT_FALSE(empty);
}

TEST(BulkAllocator, AVectorGrowingFromTheHeapIntoAMappingKeepsItsElements) {
    std::vector<float, BulkAllocator<float>> frame;
    // Enough floats to fill three times the large-block threshold, so growth has to cross it.
    const std::size_t count = 3 * Large / sizeof(float);
    for (std::size_t i = 0; i < count; ++i) {
        frame.push_back(static_cast<float>(i));
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < count; ++i) {
        wrong += frame[i] != static_cast<float>(i);
    }
    EXPECT_EQ(wrong, 0u);
    std::vector<float, BulkAllocator<float>> moved = std::move(frame);
    EXPECT_EQ(moved.size(), count);
}

#if defined(__linux__)
// Whether the page holding `address` is still mapped in this process.
bool Mapped(const void* address) {
    // mincore needs a page-aligned start, so the address is rounded down: 0x12345 becomes 0x12000
    // with 4096-byte pages. It fails with ENOMEM for unmapped memory; other errors count as
    // mapped.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) / page * page);
    unsigned char resident = 0;
    return mincore(start, page, &resident) == 0 || errno != ENOMEM;
}

TEST(BulkMemory, LargeBlocksStartOnAHugePageAndLeaveTheProcessOnRelease) {
    if (!BulkMemory::MapsLargeBlocks) {
        GTEST_SKIP() << "large blocks come from the heap in this build";
    }
    for (std::size_t size : {Large, 3 * Large + 5}) {
        BulkMemory::Pointer block(BulkMemory::Allocate(size));
        ASSERT_TRUE(block);
        // The bookkeeping prefix sits on the boundary, so every page of the block can be huge.
        EXPECT_LT(reinterpret_cast<std::uintptr_t>(block.get()) % HugePage, 4096u);
        block[size - 1] = 1;
        // After the reset these two serve only as addresses to query and must not be dereferenced.
        const std::uint8_t* first = block.get();
        const std::uint8_t* last = block.get() + size - 1;
        block.reset();
        EXPECT_FALSE(Mapped(first)) << size << " bytes";
        EXPECT_FALSE(Mapped(last)) << size << " bytes";
    }
}
#endif

} // namespace
