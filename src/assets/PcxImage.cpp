#include "assets/PcxImage.h"

#include "assets/PcxFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

using RunDecoder = PcxFormat::RunDecoder;

// The most decoded bytes that `available` bytes of run-length data can produce: every pair a
// longest run, and a final odd byte a literal.
std::uint64_t MostDecodedBytes(std::size_t available) {
    return std::uint64_t{PcxFormat::LongestRun} * (available / 2) + available % 2;
}

// Runs are written in whole blocks of LongRun pixels, so that a run costs one copy and no
// unpredictable branch, whatever its length up to LongRun: what a block writes past its run is
// overwritten by the pixels that follow (pixels are written in memory order) or lands in the slack
// after the last one.
constexpr std::uint32_t LongRun = 16;
constexpr std::size_t BlockBytes = LongRun * 3;
constexpr std::size_t StoreSlack = BlockBytes;

// For each colour index, a block of LongRun pixels of its red, green and blue.
using ColourBlocks = std::array<std::array<std::uint8_t, BlockBytes>, 256>;

void FillBlock(std::array<std::uint8_t, BlockBytes>& block, const std::uint8_t (&rgb)[3]) {
    for (std::size_t k = 0; k < BlockBytes; k += 3) {
        std::memcpy(block.data() + k, rgb, 3);
    }
}

// Without a palette each channel holds the index: a grey image.
ColourBlocks GreyBlocks() {
    ColourBlocks blocks;
    for (std::size_t index = 0; index < 256; ++index) {
        const auto grey = static_cast<std::uint8_t>(index);
        FillBlock(blocks[index], {grey, grey, grey});
    }
    return blocks;
}

ColourBlocks PaletteBlocks(const std::uint8_t* palette) {
    ColourBlocks blocks;
    for (std::size_t index = 0; index < 256; ++index) {
        FillBlock(blocks[index],
                  {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]});
    }
    return blocks;
}

constexpr std::size_t NoPalette = 0;

struct ScanLines {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bytesPerLine;
};

// Writes `count` (at least 1) pixels of one colour from `pixel` on.
void FillRun(std::uint8_t* pixel, std::uint32_t count, const std::uint8_t* block) {
    std::uint8_t* const stop = pixel + std::size_t{count} * 3;
    do {
        std::memcpy(pixel, block, BlockBytes);
        pixel += BlockBytes;
    } while (pixel < stop);
}

constexpr std::size_t LiteralWindow = RunDecoder::LiteralWindow;
static_assert(StoreSlack >= 3 * LiteralWindow + 1, "the last literal window must fit the slack");

// Writes the colours of all LiteralWindow bytes at `codes` from `pixel` on, four bytes per pixel.
// Only the literals among the first few are wanted; the rest are overwritten by the pixels that
// follow, or land in the slack after the last one. Four independent look-ups, where one code at a
// time waits on the last.
void WriteLiterals(std::uint8_t* pixel, const std::uint8_t* codes, const ColourBlocks& colours) {
    // Read as one number, as RunDecoder read the window; it hands windows out on little-endian
    // hosts only, where the first byte is the lowest.
    std::uint32_t window = 0;
    std::memcpy(&window, codes, LiteralWindow);
    for (std::size_t k = 0; k < LiteralWindow; ++k) {
        std::memcpy(pixel + 3 * k, colours[(window >> (8 * k)) & 0xFF].data(), 4);
    }
}

// One scan line of an 8 x 1 image as RunDecoder hands it out, straight into RGB through the
// colours. Bytes at x >= width only pad the line: decoded, then dropped.
struct ColouredRow {
    std::uint8_t* row;
    const ColourBlocks& colours;
    std::uint32_t width;

    std::uint32_t LiteralRoom(std::uint32_t x) const { return x < width ? width - x : 0; }
    void Literals(std::uint32_t x, const std::uint8_t* codes, std::uint32_t) const {
        WriteLiterals(row + std::size_t{x} * 3, codes, colours);
    }
    void Run(std::uint32_t x, std::uint32_t count, std::uint8_t value) const {
        if (x < width) {
            FillRun(row + std::size_t{x} * 3, std::min(count, width - x), colours[value].data());
        }
    }
};

// Decodes every scan line straight into RGB through `colours`. `out` holds width * height * 3
// bytes plus StoreSlack. Returns the offset just past the scan lines, or 0 when the data ends
// inside them.
std::size_t DecodeScanLines(std::string_view file, const ScanLines& lines,
                            const ColourBlocks& colours, std::uint8_t* out) {
    RunDecoder runs(file);
    for (std::uint32_t y = 0; y < lines.height; ++y) {
        ColouredRow row{out + std::size_t{y} * lines.width * 3, colours, lines.width};
        if (!runs.DecodeLine(lines.bytesPerLine, row)) {
            return 0;
        }
    }
    return runs.Position();
}

// --- Every kind but 8 x 1 ------------------------------------------------------------------------
// The engine's own content is all 8 x 1, the kind kept fast above. These are decoded plainly
// instead: each scan line whole into a line buffer, then its pixels taken out of the buffer.

// The kinds read, by BitsPerPixel and NPlanes: 8 x 1 above, the others here.
bool IsIndexed256(std::uint32_t bits, std::uint32_t planes) {
    return bits == 8 && planes == 1;
}
bool IsTruecolour(std::uint32_t bits, std::uint32_t planes) {
    return bits == 8 && (planes == 3 || planes == 4);
}
bool UsesHeaderPalette(std::uint32_t bits, std::uint32_t planes) {
    return (planes == 1 && (bits == 1 || bits == 2 || bits == 4)) || (bits == 1 && planes == 4);
}

using HeaderColours = std::array<std::array<std::uint8_t, 3>, 16>;

// The colours of the 2-, 4- and 16-colour kinds: the header's palette as written. A monochrome
// file whose two colours are the same has no palette worth the name (writers that know only black
// and white often leave it zero): it is read as a monochrome screen shows it, a set bit white.
HeaderColours ColoursFromHeader(const PcxFormat::Header& header) {
    HeaderColours colours;
    for (std::size_t index = 0; index < colours.size(); ++index) {
        std::memcpy(colours[index].data(), header.palette16 + 3 * index, 3);
    }
    if (header.bitsPerPixel == 1 && header.nPlanes == 1 && colours[0] == colours[1]) {
        colours[0] = {0, 0, 0};
        colours[1] = {255, 255, 255};
    }
    return colours;
}

// One decoded scan line of the other kinds, all its planes, as RunDecoder hands it out.
struct LineBytes {
    std::uint8_t* line;
    std::uint32_t length;

    std::uint32_t LiteralRoom(std::uint32_t x) const { return length - x; }
    void Literals(std::uint32_t x, const std::uint8_t* codes, std::uint32_t n) const {
        std::memcpy(line + x, codes, n);
    }
    void Run(std::uint32_t x, std::uint32_t count, std::uint8_t value) const {
        std::memset(line + x, value, count);
    }
};

// One decoded line of a truecolour kind into `row`: plane c holds channel c of every pixel.
void TruecolourRow(const std::uint8_t* line, std::size_t bytesPerLine, std::uint32_t width,
                   std::size_t channels, std::uint8_t* row) {
    for (std::size_t channel = 0; channel < channels; ++channel) {
        const std::uint8_t* const plane = line + channel * bytesPerLine;
        for (std::uint32_t x = 0; x < width; ++x) {
            row[x * channels + channel] = plane[x];
        }
    }
}

// One decoded line of a 1-plane kind of 1, 2 or 4 bits into RGB: indices packed from the high bit
// down, 8 / bits of them to a byte.
void PackedRow(const std::uint8_t* line, std::uint32_t bits, std::uint32_t width,
               const HeaderColours& colours, std::uint8_t* row) {
    const std::uint32_t mask = (1u << bits) - 1;
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t bit = x * bits;
        const std::uint32_t index = (line[bit / 8] >> (8 - bits - bit % 8)) & mask;
        std::memcpy(row + 3 * std::size_t{x}, colours[index].data(), 3);
    }
}

// One decoded line of 1 bit in each of `planes` planes into RGB: the high bit of a byte first;
// plane 0 gives the lowest bit of the index.
void PlanarRow(const std::uint8_t* line, std::size_t planes, std::size_t bytesPerLine,
               std::uint32_t width, const HeaderColours& colours, std::uint8_t* row) {
    for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t index = 0;
        for (std::size_t plane = 0; plane < planes; ++plane) {
            const std::uint32_t set = (line[plane * bytesPerLine + x / 8] >> (7 - x % 8)) & 1;
            index |= set << plane;
        }
        std::memcpy(row + 3 * std::size_t{x}, colours[index].data(), 3);
    }
}

// Decodes every scan line of a kind other than 8 x 1 into `out`, width * height * channels bytes.
// ScanLinesTruncated when the data ends inside the scan lines, OutOfMemory when there is no room
// for one decoded line.
PcxError DecodePlanes(std::string_view file, const PcxFormat::Header& header,
                      const ScanLines& lines, std::size_t channels, std::uint8_t* out) {
    const std::uint32_t bits = header.bitsPerPixel;
    const std::size_t planes = header.nPlanes;
    const std::size_t bytesPerLine = lines.bytesPerLine;
    const std::uint32_t width = lines.width;
    const HeaderColours colours = ColoursFromHeader(header);
    const std::size_t lineBytes = planes * bytesPerLine;
    const BulkMemory::Pointer line(BulkMemory::Allocate(lineBytes));
    if (!line) {
        return PcxError::OutOfMemory;
    }
    RunDecoder runs(file);
    LineBytes decoded{line.get(), static_cast<std::uint32_t>(lineBytes)};
    for (std::uint32_t y = 0; y < lines.height; ++y) {
        if (!runs.DecodeLine(decoded.length, decoded)) {
            return PcxError::ScanLinesTruncated;
        }
        std::uint8_t* const row = out + std::size_t{y} * width * channels;
        if (IsTruecolour(bits, static_cast<std::uint32_t>(planes))) {
            TruecolourRow(line.get(), bytesPerLine, width, channels, row);
        } else if (planes == 1) {
            PackedRow(line.get(), bits, width, colours, row);
        } else {
            PlanarRow(line.get(), planes, bytesPerLine, width, colours, row);
        }
    }
    return PcxError::None;
}

// Where the 768 palette bytes start when the marker sits at `marker`, or NoPalette.
std::size_t PaletteAt(const std::uint8_t* bytes, std::size_t size, std::size_t marker) {
    if (marker < size && bytes[marker] == PcxFormat::PaletteMarker &&
        size - marker - 1 >= PcxFormat::PaletteSize) {
        return marker + 1;
    }
    return NoPalette;
}

// The scan lines' extent, once the header's kind and sizes have passed every check made before
// anything is allocated; otherwise nothing, with the check that fired in `image.error`. Fills in
// what the image tells of the header as each check passes. Only the kind, the extent,
// BytesPerLine and (for the kinds with up to 16 colours) the header palette matter; every other
// field is ignored.
std::optional<ScanLines> CheckHeader(const PcxFormat::Header& header, std::size_t size,
                                     const DecodeLimits& limits, PcxImage& image) {
    const std::uint32_t bits = header.bitsPerPixel;
    const std::uint32_t planes = header.nPlanes;
    image.bitsPerPixel = header.bitsPerPixel;
    image.planes = header.nPlanes;
    const std::uint32_t xmin = header.xmin;
    const std::uint32_t ymin = header.ymin;
    const std::uint32_t xmax = header.xmax;
    const std::uint32_t ymax = header.ymax;
    const std::uint32_t bytesPerLine = header.bytesPerLine;
    if (xmax < xmin) {
        image.error = PcxError::XmaxBelowXmin;
        return std::nullopt;
    }
    if (ymax < ymin) {
        image.error = PcxError::YmaxBelowYmin;
        return std::nullopt;
    }
    const ScanLines lines{xmax - xmin + 1, ymax - ymin + 1, bytesPerLine};
    if (lines.width > limits.maxSide || lines.height > limits.maxSide) {
        image.error = PcxError::TooLarge;
        return std::nullopt;
    }
    if (!IsIndexed256(bits, planes) && !IsTruecolour(bits, planes) &&
        !UsesHeaderPalette(bits, planes)) {
        image.error = PcxError::KindUnsupported;
        return std::nullopt;
    }
    image.channels = bits == 8 && planes == 4 ? 4 : 3;
    // A plane's BytesPerLine must hold `width` pixels of `bits` bits (for 8 bits: width bytes).
    if (std::uint64_t{bytesPerLine} * 8 < std::uint64_t{lines.width} * bits) {
        image.error = PcxError::BytesPerLineTooSmall;
        return std::nullopt;
    }
    // Answer a hostile header before allocating from it: the pixel buffer is at most 24 times the
    // decoded scan lines (a 1-bit pixel becomes 3 bytes), which the data bounds.
    if (std::uint64_t{bytesPerLine} * planes * lines.height >
        MostDecodedBytes(size - PcxFormat::HeaderSize)) {
        image.error = PcxError::DataTooShort;
        return std::nullopt;
    }
    image.width = lines.width;
    image.height = lines.height;
    return lines;
}

// The scan lines of an 8 x 1 file into `out` through the palette after them: None,
// ScanLinesTruncated, or PaletteTruncated with the image decoded grey.
PcxError DecodeIndexed(std::string_view file, const ScanLines& lines, std::uint8_t* out) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::size_t size = file.size();
    // The palette follows the scan lines, so where it is is only known once they are decoded. In
    // a well-formed file it is also the last 769 bytes: decode through that one, and decode again
    // only if the scan lines turn out to end elsewhere.
    const std::size_t guessed = size >= PcxFormat::HeaderSize + 1 + PcxFormat::PaletteSize
                                    ? PaletteAt(bytes, size, size - 1 - PcxFormat::PaletteSize)
                                    : NoPalette;
    const auto coloursFrom = [bytes](std::size_t palette) {
        return palette == NoPalette ? GreyBlocks() : PaletteBlocks(bytes + palette);
    };
    const std::size_t end = DecodeScanLines(file, lines, coloursFrom(guessed), out);
    if (end == 0) {
        return PcxError::ScanLinesTruncated;
    }
    // A left-over run ends with the last scan line; the next byte is the palette marker or not.
    const std::size_t palette = PaletteAt(bytes, size, end);
    if (palette != guessed) {
        DecodeScanLines(file, lines, coloursFrom(palette), out);
    }
    if (palette == NoPalette && end < size && bytes[end] == PcxFormat::PaletteMarker) {
        return PcxError::PaletteTruncated; // without its colours the image stays grey
    }
    return PcxError::None;
}

} // namespace

PcxImage PcxImage::Decode(std::string_view file, const DecodeLimits& limits) {
    PcxImage image;
    const std::optional<PcxFormat::Header> header = PcxFormat::ReadHeader(file);
    if (!header) {
        image.error = PcxError::HeaderTruncated;
        return image;
    }
    const std::optional<ScanLines> lines = CheckHeader(*header, file.size(), limits, image);
    if (!lines) {
        return image;
    }
    const std::size_t pixelBytes = std::size_t{lines->width} * lines->height * image.channels;
    image.pixels.reset(BulkMemory::Allocate(pixelBytes + StoreSlack));
    if (!image.pixels) {
        image.error = PcxError::OutOfMemory;
        return image;
    }
    // Nothing after the scan lines belongs to the kinds other than 8 x 1.
    image.error = IsIndexed256(header->bitsPerPixel, header->nPlanes)
                      ? DecodeIndexed(file, *lines, image.pixels.get())
                      : DecodePlanes(file, *header, *lines, image.channels, image.pixels.get());
    if (image.error != PcxError::None && image.error != PcxError::PaletteTruncated) {
        image.pixels.reset();
    }
    return image;
}
