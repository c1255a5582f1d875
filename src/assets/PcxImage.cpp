#include "assets/PcxImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

std::uint32_t ReadU16(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}

// Header fields this decoder reads; every other field is ignored.
constexpr std::size_t XminOffset = 4;
constexpr std::size_t YminOffset = 6;
constexpr std::size_t XmaxOffset = 8;
constexpr std::size_t YmaxOffset = 10;
constexpr std::size_t BytesPerLineOffset = 66;

// A run is one count byte (both top bits set, the count in the low six) and one value byte.
constexpr std::uint8_t RunFlags = 0xC0;
constexpr std::uint8_t RunCountMask = 0x3F;

// The most decoded bytes that `available` bytes of run-length data can produce: every pair a run
// of 63, and a final odd byte a literal.
std::uint64_t MostDecodedBytes(std::size_t available) {
    return std::uint64_t{RunCountMask} * (available / 2) + available % 2;
}

} // namespace

PcxImage PcxImage::Decode(const std::uint8_t* bytes, std::size_t size, std::uint32_t maxSide) {
    PcxImage image;
    if (size < HeaderBytes) {
        image.error = PcxError::HeaderTruncated;
        return image;
    }
    const std::uint32_t xmin = ReadU16(bytes + XminOffset);
    const std::uint32_t ymin = ReadU16(bytes + YminOffset);
    const std::uint32_t xmax = ReadU16(bytes + XmaxOffset);
    const std::uint32_t ymax = ReadU16(bytes + YmaxOffset);
    const std::uint32_t bytesPerLine = ReadU16(bytes + BytesPerLineOffset);
    if (xmax < xmin) {
        image.error = PcxError::XmaxBelowXmin;
        return image;
    }
    if (ymax < ymin) {
        image.error = PcxError::YmaxBelowYmin;
        return image;
    }
    const std::uint32_t width = xmax - xmin + 1;
    const std::uint32_t height = ymax - ymin + 1;
    if (width > maxSide || height > maxSide) {
        image.error = PcxError::TooLarge;
        return image;
    }
    if (bytesPerLine < width) {
        image.error = PcxError::BytesPerLineTooSmall;
        return image;
    }
    // Answer a hostile header before allocating from it: the pixel buffer is at most three times
    // the decoded scan lines, which the data bounds.
    if (std::uint64_t{bytesPerLine} * height > MostDecodedBytes(size - HeaderBytes)) {
        image.error = PcxError::DataTooShort;
        return image;
    }
    image.width = width;
    image.height = height;

    const std::size_t pixelCount = std::size_t{width} * height;
    image.pixels.reset(new (std::nothrow) std::uint8_t[pixelCount * 3]);
    if (!image.pixels) {
        image.error = PcxError::OutOfMemory;
        return image;
    }
    // The indices are decoded into the last third of the buffer, then expanded to three bytes each
    // from the front: pixel i's bytes end before index i + 1, so no index is overwritten unread.
    std::uint8_t* const indices = image.pixels.get() + 2 * pixelCount;

    // One run counter and one current value live across the whole image: a run that overshoots
    // the end of a scan line goes on at the start of the next one.
    std::size_t position = HeaderBytes;
    std::uint32_t count = 0;
    std::uint8_t value = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* const row = indices + std::size_t{y} * width;
        std::uint32_t x = 0;
        while (x < bytesPerLine) {
            if (count == 0) {
                if (position >= size) {
                    image.error = PcxError::ScanLinesTruncated;
                    image.pixels.reset();
                    return image;
                }
                const std::uint8_t code = bytes[position++];
                if ((code & RunFlags) == RunFlags) {
                    if (position >= size) {
                        image.error = PcxError::ScanLinesTruncated;
                        image.pixels.reset();
                        return image;
                    }
                    count = code & RunCountMask;
                    value = bytes[position++];
                    // A run of length 0 produces nothing (an 8-bit counter would wrap to 256).
                    continue;
                }
                count = 1;
                value = code;
            }
            const std::uint32_t taken = std::min(count, bytesPerLine - x);
            // Bytes at x >= width only pad the scan line: decoded, then dropped.
            if (x < width) {
                const std::uint32_t kept = std::min(taken, width - x);
                if (kept == 1) {
                    row[x] = value;
                } else {
                    std::memset(row + x, value, kept);
                }
            }
            x += taken;
            count -= taken;
        }
    }

    // A left-over run ends with the last scan line; the next byte is the palette marker or not.
    std::array<std::uint8_t, PaletteBytes> colours;
    if (position < size && bytes[position] == PaletteMarker &&
        size - position - 1 >= PaletteBytes) {
        std::memcpy(colours.data(), bytes + position + 1, PaletteBytes);
    } else {
        if (position < size && bytes[position] == PaletteMarker) {
            image.error = PcxError::PaletteTruncated;
        }
        // Without a palette every channel holds the colour index.
        for (std::size_t index = 0; index < 256; ++index) {
            std::memset(colours.data() + 3 * index, static_cast<int>(index), 3);
        }
    }

    std::uint8_t* out = image.pixels.get();
    for (std::size_t i = 0; i < pixelCount; ++i, out += 3) {
        std::memcpy(out, colours.data() + 3 * std::size_t{indices[i]}, 3);
    }
    return image;
}

std::string PcxImage::Message(PcxError error, const std::string& file) {
    const std::string rejected = "Rejected PCX file " + file + ": ";
    switch (error) {
    case PcxError::None:
        return {};
    case PcxError::HeaderTruncated:
        return rejected + "the file is shorter than its 128-byte header.\n";
    case PcxError::XmaxBelowXmin:
        return rejected + "Xmax is below Xmin in the header.\n";
    case PcxError::YmaxBelowYmin:
        return rejected + "Ymax is below Ymin in the header.\n";
    case PcxError::TooLarge:
        return rejected + "the image is wider or taller than the largest texture allowed.\n";
    case PcxError::BytesPerLineTooSmall:
        return rejected + "BytesPerLine is 0 or below the image width.\n";
    case PcxError::DataTooShort:
        return rejected + "the file is too short to hold the image its header describes.\n";
    case PcxError::OutOfMemory:
        return rejected + "there is not enough memory for the image.\n";
    case PcxError::ScanLinesTruncated:
        return rejected + "the file ends inside the scan lines.\n";
    case PcxError::PaletteTruncated:
        return "Ignored the palette of PCX file " + file +
               ": the file ends inside the 768-byte palette, so the image stays grey.\n";
    }
    return {};
}
