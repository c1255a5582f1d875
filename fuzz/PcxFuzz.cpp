// Feeds arbitrary bytes to the PCX decoder. Besides the sanitizers' checks it traps when a result
// breaks the decoder's contract: pixels with a rejecting error or none without one, a side beyond
// the limit, a pixel buffer larger than the data could describe.

#include "assets/PcxImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PcxImage image = PcxImage::Decode(data, size);
    const bool keepsImage =
        image.error == PcxError::None || image.error == PcxError::PaletteTruncated;
    if (keepsImage != static_cast<bool>(image.pixels)) {
        __builtin_trap();
    }
    if (!image.pixels) {
        return 0;
    }
    const std::uint64_t pixelCount = std::uint64_t{image.width} * image.height;
    if (image.width == 0 || image.height == 0 || image.width > PcxImage::DefaultMaxSide ||
        image.height > PcxImage::DefaultMaxSide || pixelCount > 63 * std::uint64_t{size}) {
        __builtin_trap();
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < pixelCount * 3; ++i) {
        sum += image.pixels[i];
    }
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
