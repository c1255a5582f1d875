#pragma once
// The PCX file layout, declared once: the 128-byte header as a struct in file order, the
// run-length coding of the scan lines, the palette that may follow them, and the header's reader
// and writer. The decoder (PcxImage), the content generator's writer, the test fixtures, the
// fuzzers and the benchmarks all go through this: a field's offset is
// offsetof(PcxFormat::Header, field), and a run is written by EncodeLine or AppendRun and read by
// RunDecoder, nowhere else.
//
// The file: this header, the run-length-encoded scan lines from offset 128 (each NPlanes planes of
// BytesPerLine bytes once decoded), then PaletteMarker and PaletteSize bytes of red, green, blue
// per index.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

struct PcxFormat {
    static constexpr std::uint8_t Manufacturer = 10; // ZSoft
    static constexpr std::uint8_t Version = 5;       // the 256-colour palette may follow the data
    static constexpr std::uint8_t RunLengthEncoding = 1;
    static constexpr std::uint8_t PaletteMarker = 0x0C;
    static constexpr std::size_t PaletteSize = 768;
    static constexpr std::size_t HeaderSize = 128;

    // The header at offset 0. The fields are in file order and the struct has no padding, so the
    // struct's layout is the file's; the static_asserts below pin every offset. Defaults: an 8-bit
    // image in one plane with its palette at the end, as paint programs write it; the size fields
    // are 0 (a 1 x 1 image with no bytes per line).
    struct Header {
        std::uint8_t manufacturer = Manufacturer;
        std::uint8_t version = Version;
        std::uint8_t encoding =
            RunLengthEncoding;         // the data is run-length decoded whatever this says
        std::uint8_t bitsPerPixel = 8; // per plane
        // The image spans Xmin..Xmax and Ymin..Ymax, both ends included.
        std::uint16_t xmin = 0;
        std::uint16_t ymin = 0;
        std::uint16_t xmax = 0;
        std::uint16_t ymax = 0;
        std::uint16_t horizontalResolution = 0; // dots per inch
        std::uint16_t verticalResolution = 0;
        std::uint8_t palette16[48] = {}; // the 16-colour palette of older files
        std::uint8_t reserved = 0;
        std::uint8_t nPlanes = 1;
        std::uint16_t bytesPerLine = 0; // per plane, once decoded
        std::uint16_t paletteType = 1;  // 1 colour, 2 grey
        std::uint16_t horizontalScreenSize = 0;
        std::uint16_t verticalScreenSize = 0;
        std::uint8_t filler[54] = {};
    };

    // The header at the start of `file`, or nothing when the file is shorter than the header.
    static std::optional<Header> ReadHeader(std::string_view file);
    // The header's HeaderSize bytes as they lie in the file.
    static std::array<std::uint8_t, HeaderSize> WriteHeader(const Header& header);

    // Run-length coding. A code byte with both top bits set (RunMark) is a run: its low six bits
    // count how often the byte after it repeats, 0 to 63 (0 gives nothing). Any other byte stands
    // for itself, once: a literal. So a value with both top bits set is always written as a run,
    // even of one.
    static constexpr std::uint8_t RunMark = 0xC0;
    static constexpr std::uint8_t RunCountMask = 0x3F;
    static constexpr std::uint32_t LongestRun = RunCountMask;
    static constexpr bool IsRun(std::uint8_t code) { return code >= RunMark; }

    // Appends one run of `count` (0 to LongestRun) times `value` to `out`, a byte string or vector.
    template <typename Bytes>
    static void AppendRun(Bytes& out, std::uint32_t count, std::uint8_t value) {
        using Byte = typename Bytes::value_type;
        out.push_back(static_cast<Byte>(RunMark | count));
        out.push_back(static_cast<Byte>(value));
    }

    // Appends `line` to `out` encoded as paint programs write a scan line: each stretch of equal
    // bytes as runs of up to LongestRun, the last of them ending with the line; a single byte as a
    // literal where it can be one.
    template <typename Bytes>
    static void EncodeLine(std::span<const std::uint8_t> line, Bytes& out) {
        for (std::size_t x = 0; x < line.size();) {
            const std::uint8_t value = line[x];
            std::size_t run = 1;
            while (x + run < line.size() && run < LongestRun && line[x + run] == value) {
                ++run;
            }
            if (run > 1 || IsRun(value)) {
                AppendRun(out, static_cast<std::uint32_t>(run), value);
            } else {
                out.push_back(static_cast<typename Bytes::value_type>(value));
            }
            x += run;
        }
    }

    class RunDecoder;
};

// Decodes the run-length data after the header, one scan line at a time, for both of PcxImage's
// paths. The run counter and value carry over from one line to the next: a run that overshoots
// the end of a line goes on at the start of the next one, and a line's planes are just its bytes,
// so a run may also cross from one plane into the next.
class PcxFormat::RunDecoder {
public:
    // Literal codes come in stretches. Before each code this many bytes are looked at together,
    // and the literals among them from the first on are handed out at once. Four rather than
    // eight: in an image of long runs the wider window's wasted look-ups cost more than its longer
    // stretches gain.
    static constexpr std::uint32_t LiteralWindow = 4;

    explicit RunDecoder(std::string_view file)
        : bytes(reinterpret_cast<const std::uint8_t*>(file.data())), size(file.size()) {}

    // Decodes the next `length` bytes and hands them to `out` in pieces, left to right:
    //   out.LiteralRoom(x)            how many literals `out` takes at once from x on (0: none);
    //   out.Literals(x, codes, n)     bytes x to x + n - 1 are codes[0] to codes[n - 1] (n may be
    //                                 0; LiteralWindow bytes can be read at `codes`);
    //   out.Run(x, count, value)      bytes x to x + count - 1 (count at least 1) are `value`.
    // Returns false when the data ends first.
    template <typename Out> bool DecodeLine(std::uint32_t length, Out& out);

    // Just past the last code read: after the last scan line, where a palette marker would be.
    std::size_t Position() const { return position; }

private:
    // How many of the window's bytes, from the first, are literals, at most `room`.
    static std::uint32_t LeadingLiterals(std::uint32_t window, std::uint32_t room) {
        constexpr std::uint32_t TopBits = 0x80808080u;
        const std::uint32_t codes = window & (window << 1) & TopBits; // bit 7 of each run's byte
        const auto literals =
            codes == 0 ? LiteralWindow : static_cast<std::uint32_t>(std::countr_zero(codes)) / 8;
        return std::min(literals, room);
    }

    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t position = HeaderSize;
    std::uint32_t count = 0; // left of the current run
    std::uint8_t value = 0;  // of the current run
};

template <typename Out> bool PcxFormat::RunDecoder::DecodeLine(std::uint32_t length, Out& out) {
    // Copies: the stores `out` makes could alias the members, which would make the compiler read
    // them again after every piece.
    const std::uint8_t* const data = bytes;
    const std::size_t end = size;
    std::size_t at = position;
    std::uint32_t left = count;
    std::uint8_t repeated = value;
    bool complete = true;
    std::uint32_t x = 0;
    while (x < length) {
        if (left == 0) {
            // First the literals that start here, handed out whether or not there are any (no
            // branch to mispredict), then one code as usual. The window is read as one number
            // whose first byte is its lowest.
            const std::uint32_t room = out.LiteralRoom(x);
            if (std::endian::native == std::endian::little && room > 0 &&
                end - at >= LiteralWindow) {
                std::uint32_t window = 0;
                std::memcpy(&window, data + at, LiteralWindow);
                const std::uint32_t literals = LeadingLiterals(window, room);
                out.Literals(x, data + at, literals);
                at += literals;
                x += literals;
                if (x == length) {
                    break; // the next code belongs to the next line
                }
            }
            // A run's value byte may be missing only at the very end of the data.
            if (at + 1 >= end && (at >= end || IsRun(data[at]))) {
                complete = false;
                break;
            }
            const std::uint8_t code = data[at];
            const std::uint32_t isRun = IsRun(code) ? 1u : 0u;
            // A literal is a run of one of the code byte itself. Computed rather than chosen: with
            // noisy pixels runs and literals alternate at random, and a mispredicted branch costs
            // more than this arithmetic.
            left = ((code & RunCountMask) - 1u) * isRun + 1u;
            repeated = data[at + isRun];
            at += 1 + isRun;
            if (left == 0) {
                continue; // a run of length 0 produces nothing (an 8-bit counter would wrap)
            }
        }
        const std::uint32_t taken = std::min(left, length - x);
        out.Run(x, taken, repeated);
        x += taken;
        left -= taken;
    }
    position = at;
    count = left;
    value = repeated;
    return complete;
}

static_assert(sizeof(PcxFormat::Header) == PcxFormat::HeaderSize);
static_assert(offsetof(PcxFormat::Header, manufacturer) == 0);
static_assert(offsetof(PcxFormat::Header, version) == 1);
static_assert(offsetof(PcxFormat::Header, encoding) == 2);
static_assert(offsetof(PcxFormat::Header, bitsPerPixel) == 3);
static_assert(offsetof(PcxFormat::Header, xmin) == 4);
static_assert(offsetof(PcxFormat::Header, ymin) == 6);
static_assert(offsetof(PcxFormat::Header, xmax) == 8);
static_assert(offsetof(PcxFormat::Header, ymax) == 10);
static_assert(offsetof(PcxFormat::Header, horizontalResolution) == 12);
static_assert(offsetof(PcxFormat::Header, verticalResolution) == 14);
static_assert(offsetof(PcxFormat::Header, palette16) == 16);
static_assert(offsetof(PcxFormat::Header, reserved) == 64);
static_assert(offsetof(PcxFormat::Header, nPlanes) == 65);
static_assert(offsetof(PcxFormat::Header, bytesPerLine) == 66);
static_assert(offsetof(PcxFormat::Header, paletteType) == 68);
static_assert(offsetof(PcxFormat::Header, horizontalScreenSize) == 70);
static_assert(offsetof(PcxFormat::Header, verticalScreenSize) == 72);
static_assert(offsetof(PcxFormat::Header, filler) == 74);
