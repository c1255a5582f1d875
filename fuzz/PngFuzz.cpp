// Feeds arbitrary bytes to the PNG decoder. Besides the sanitizers' checks it traps when a result
// breaks the decoder's contract: an image without an error, an error with an image, a buffer that
// is not rowBytes * height, a side beyond the limit.
// libpng's default handlers print every warning and error to stderr: run with -close_fd_mask=2.

#include "assets/PngImage.h"
#include "fixtures/PngFixtures.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
// A PNG's pixel memory follows its header, not its size: a small limit keeps every input quick and
// well inside the fuzzer's memory budget, and the limit check still fires.
constexpr DecodeLimits Limits{.maxSide = 1024};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Nearly every mutation inside a chunk would otherwise stop at libpng's CRC check; the unit
    // tests cover that check itself.
    std::string file(reinterpret_cast<const char*>(data), size);
    FixChunkCrcs(file);
    const PngImage image = PngImage::Decode(file, Limits);
    if ((image.error == PngError::None) != static_cast<bool>(image.pixels)) {
        __builtin_trap();
    }
    if (!image.pixels) {
        return 0;
    }
    if (image.width == 0 || image.height == 0 || image.width > Limits.maxSide ||
        image.height > Limits.maxSide) {
        __builtin_trap();
    }
    if (image.channels != 0 && image.rowBytes != std::size_t{image.width} * image.channels) {
        __builtin_trap();
    }
    // Touch every byte so that the sanitizers see the whole buffer.
    unsigned sum = 0;
    for (std::size_t i = 0; i < image.rowBytes * image.height; ++i) {
        sum += image.pixels[i];
    }
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
