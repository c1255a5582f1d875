// Feeds arbitrary bytes to the PCX decoder. Besides the sanitizers' checks it traps when a result
// breaks the decoder's contract: pixels with a rejecting error or none without one, a side beyond
// the limit, a channel count other than the kind's (4 for 8 bits in 4 planes, 3 for every other
// kind read), a refused kind that got past the check, more pixels than the data could describe.
// Every byte of the width * height * channels buffer is read, so that a short buffer shows.

#include "assets/PcxImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PcxImage image = PcxImage::Decode({reinterpret_cast<const char*>(data), size});
    const bool keepsImage =
        image.error == PcxError::None || image.error == PcxError::PaletteTruncated;
    if (keepsImage != static_cast<bool>(image.pixels)) {
        __builtin_trap();
    }
    if (!image.pixels) {
        return 0;
    }
    const bool rgba = image.bitsPerPixel == 8 && image.planes == 4;
    if (image.channels != (rgba ? 4 : 3)) {
        __builtin_trap();
    }
    constexpr std::uint8_t Readable[][2] = {{8, 1}, {8, 3}, {8, 4}, {1, 1}, {2, 1}, {4, 1}, {1, 4}};
    bool readable = false;
    for (const auto& kind : Readable) {
        readable = readable || (image.bitsPerPixel == kind[0] && image.planes == kind[1]);
    }
    if (!readable) {
        __builtin_trap();
    }
    // A decoded byte is at most 8 pixels (1 bit in one plane), and two bytes of data decode to at
    // most 63.
    const std::uint64_t pixelCount = std::uint64_t{image.width} * image.height;
    if (image.width == 0 || image.height == 0 || image.width > DecodeLimits::DefaultMaxSide ||
        image.height > DecodeLimits::DefaultMaxSide || pixelCount > 8 * 63 * std::uint64_t{size}) {
        __builtin_trap();
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < pixelCount * image.channels; ++i) {
        sum += image.pixels[i];
    }
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
