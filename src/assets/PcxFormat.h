#pragma once
// The PCX file layout, declared once: the 128-byte header as a struct in file order, the palette
// that may follow the scan lines, and the header's reader and writer. The decoder (PcxImage), the
// content generator's writer, the test fixtures, the fuzzers and the benchmarks all go through
// this: a field's offset is offsetof(PcxFormat::Header, field).
//
// The file: this header, the run-length-encoded scan lines from offset 128 (each BytesPerLine
// bytes once decoded), then PaletteMarker and PaletteSize bytes of red, green, blue per index.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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
};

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
