// Writes the fuzz targets' seed corpora into <directory>/obj, md2, png and pcx: small well-formed
// files of each shape the decoders handle, and broken ones next to each check they make. The MD2,
// PNG and PCX files are built with the test fixtures, so through the same format headers as the
// decoders. fuzz/run.sh runs this into its temporary corpus before every run; nothing it writes is
// committed.
//
// Usage: MakeSeeds <directory>

#include "assets/PcxFormat.h"
#include "fixtures/Md2Builder.h"
#include "fixtures/PcxFixtures.h"
#include "fixtures/PngFixtures.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Seeds = std::map<std::string, std::string>;

// --- OBJ ---------------------------------------------------------------------------------------

const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0.25\nvt 1 0.25\nvt 0 0.75\n"
                             "f 1/1/1 2/2/2 3/3/3\n";

// Builds a cube with two faces per side and a spread of line types around them. The loops emit x
// slowest and z fastest, so a corner's OBJ number is 1, plus 4 if x is 1, plus 2 if y is 1, plus 1
// if z is 1: (1, -1, 1) is vertex 6. The face table depends on that order.
std::string Cube() {
    std::string cube = "# cube\nmtllib cube.mtl\no Cube\ng sides\ns 1\nusemtl stone\n";
    for (const int x : {-1, 1}) {
        for (const int y : {-1, 1}) {
            for (const int z : {-1, 1}) {
                // Each coordinate is spelled in its own way, such as "-1.0 1.000000 -1e0", so one
                // vertex line takes the number parser through a short fraction, a long one and an
                // exponent.
                cube += "v " + std::to_string(x) + ".0 " + std::to_string(y) + ".000000 " +
                        std::to_string(z) + "e0\n";
            }
        }
    }
    cube += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n";
    // One row per side, its four corners in order around the edge. Row {1, 2, 4, 3} is the side at
    // x = -1, row {5, 7, 8, 6} the one at x = 1.
    const int faces[6][4] = {{1, 2, 4, 3}, {5, 7, 8, 6}, {1, 5, 6, 2},
                             {3, 4, 8, 7}, {1, 3, 7, 5}, {2, 6, 8, 4}};
    for (const auto& f : faces) {
        const auto corner = [](int v, int t) {
            return std::to_string(v) + "/" + std::to_string(t) + "/1";
        };
        // Row {1, 2, 4, 3} gives "f 1/1/1 2/2/1 4/3/1", then the four-cornered "f 1/1/1 4/3/1
        // 3/4/1 2/2/1". The first three corners of that second face are the other half of the
        // side, so the two lines together cover it.
        cube += "f " + corner(f[0], 1) + " " + corner(f[1], 2) + " " + corner(f[2], 3) + "\n";
        // A quad: only its first triangle is read.
        cube += "f " + corner(f[0], 1) + " " + corner(f[2], 3) + " " + corner(f[3], 4) + " " +
                corner(f[1], 2) + "\n";
    }
    return cube;
}

// Maps each file name to the file's whole contents, as the other seed functions do. Names within a
// set must differ: a map built from a list keeps one entry per key, so a repeated name would
// silently lose a seed.
Seeds ObjSeeds() {
    std::string crlf;
    for (const char c : Triangle) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    // Relies on Triangle ending in a line feed, which the loop has just turned into two
    // characters. Without that ending, the cut would take the end of the last face instead.
    crlf.resize(crlf.size() - 2); // no line break after the last line
    // "numbers.obj" sits at the edges of float: 1e-45 is subnormal, -1e-50 underflows,
    // 3.4028235e38 is about the largest finite value, 1e39 is past it, and
    // 1.000000059604644775390625 lies exactly halfway between 1 and the next float.
    // "malformed.obj" has three positions and one texture coordinate, so in its faces 4/1/1 and
    // 1/2/1 each point one past the end, and the twenty-digit index does not fit 64 bits.
    return {
        {"triangle.obj", Triangle},
        {"crlf_no_final_lf.obj", crlf},
        {"faces_first.obj", "f 3/3/3 2/2/2 1/1/1\n" + Triangle},
        {"cube.obj", Cube()},
        {"numbers.obj",
         "v +1.5e3 -.25 7.\nv 1e-45 -1e-50 3.4028235e38\nv 1e39 0 0\nv 0x1p3 inf nan\n"
         "v 0.000000000000000000000000000000000000000000001e46 1e 2\n"
         "vt 1.000000059604644775390625 .5e+1\nvt\t1 2\nvt 9 9 9\n"
         "f 1/1/1 2/2/2 3/3/3\n"},
        {"malformed.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n"
         "f 0/1/1 2/1/1 3/1/1\nf -1/-1/-1 -2/-2/-2 -3/-3/-3\nf 1 2 3\nf 1/1 2/1 3/1\n"
         "f 1//1 2//1 3//1\nf 1/1/1 2/1/1\nf 1/1/1 2/1/1 4/1/1\nf 1/2/1 2/1/1 3/1/1\n"
         "f 1/1/1 2/1/1 99999999999999999999/1/1\nf 1/1/1x 2/1/1 3/1/1\nf\nv\n"},
    };
}

// --- MD2 ---------------------------------------------------------------------------------------

// Two triangles over three vertices, four frames in three animations ("stand", "walk" and the
// empty name of "123"), each frame shifted along x by its place in the file.
Md2Builder AnimatedMd2() {
    // Callers change fields of the returned builder before they ask for Bytes(), so each MD2 seed
    // differs from this valid model in the point it is named for.
    Md2Builder md2;
    md2.skins = {"models/monsters/seed/skin.pcx"};
    md2.texCoords = {{0, 0}, {64, 32}, {127, 63}};
    md2.triangles = {{0, 1, 2, 0, 1, 2}, {2, 1, 0, 2, 1, 0}};
    // Clears the frames a new builder may already hold, so that the file has just the four added
    // below.
    md2.frames.clear();
    const char* const names[] = {"stand01", "stand02", "walk1", "123"};
    for (int i = 0; i < 4; ++i) {
        // The values are scale, translation, name and packed vertices, and a position is byte
        // times scale plus translation. The second vertex {255, 0, 10} of frame 2 therefore
        // decodes to x = 255 * 1 + 2 = 257, y = 0 and z = 10 * 2 - 1 = 19.
        md2.frames.push_back({{1.0f, 0.5f, 2.0f},
                              {static_cast<float>(i), 0.0f, -1.0f},
                              names[i],
                              {{0, 0, 0}, {255, 0, 10}, {0, 255, 20}}});
    }
    return md2;
}

Seeds Md2Seeds() {
    Md2Builder noSkins = AnimatedMd2();
    noSkins.skins.clear();
    Md2Builder noFrames = AnimatedMd2();
    noFrames.frames.clear();
    Md2Builder fullNames = AnimatedMd2();
    // Fills the skin name field to its last byte, leaving no room for a terminating NUL. A reader
    // has to stop at the field's size here, as with the frame name below.
    fullNames.skins = {std::string(Md2Format::SkinNameSize, 's'), "second.pcx"};
    fullNames.frames.resize(1);
    fullNames.frames[0].name = "walkwalkwalkwa12"; // 16 bytes: no NUL
    Md2Builder version7 = AnimatedMd2();
    version7.version = 7;
    Md2Builder badIndex = AnimatedMd2();
    // The model has vertices 0 to 2, so index 3 is the smallest one out of range. The texture
    // coordinate indices stay valid, which leaves the vertex index as the only thing wrong with
    // the triangle.
    badIndex.triangles = {{0, 1, 3, 0, 1, 2}};
    Md2Builder zeroWidth = AnimatedMd2();
    // MD2 texture coordinates are in texels and are divided by the skin's size to normalise them,
    // so a width of 0 would be a divisor of 0.
    zeroWidth.skinWidth = 0;
    const std::string animated = AnimatedMd2().Bytes();
    return {
        {"animated.md2", animated},
        {"no_skins.md2", noSkins.Bytes()},
        {"no_frames.md2", noFrames.Bytes()},
        {"full_names.md2", fullNames.Bytes()},
        {"version7.md2", version7.Bytes()},
        {"bad_index.md2", badIndex.Bytes()},
        {"cut_short.md2", animated.substr(0, animated.size() - 5)},
        {"zero_width.md2", zeroWidth.Bytes()},
    };
}

// --- PNG ---------------------------------------------------------------------------------------

using Pixel = std::function<std::vector<std::uint16_t>(std::uint32_t x, std::uint32_t y)>;

// Fills the fixture's samples row by row from the top, with the samples of a pixel side by side.
// `pixel` must return as many samples as the colour type has channels (one index for a palette
// image), each within the bit depth; nothing here checks it. `interlaced` only sets the flag, the
// samples stay in plain row order.
PngFixture Picture(std::uint32_t width, std::uint32_t height, int colourType, int bitDepth,
                   const Pixel& pixel, bool interlaced = false) {
    PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.colourType = colourType;
    fixture.bitDepth = bitDepth;
    fixture.interlaced = interlaced;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::vector<std::uint16_t> samples = pixel(x, y);
            fixture.samples.insert(fixture.samples.end(), samples.begin(), samples.end());
        }
    }
    return fixture;
}

// A gradient that differs along both axes, so swapped rows, columns or channels would show. Pixel
// (4, 2) is {160, 120, 120}; from x = 7 on red wraps, 280 becoming 24, to stay within 8 bits.
std::vector<std::uint16_t> Rgb(std::uint32_t x, std::uint32_t y) {
    return {static_cast<std::uint16_t>(x * 40 % 256), static_cast<std::uint16_t>(y * 60 % 256),
            static_cast<std::uint16_t>((x + y) * 20 % 256)};
}

// Alpha is 0 along the first row and column and varies elsewhere: 180 at (2, 3), and 270 wrapped
// to 14 at (3, 3).
std::vector<std::uint16_t> Rgba(std::uint32_t x, std::uint32_t y) {
    std::vector<std::uint16_t> rgba = Rgb(x, y);
    rgba.push_back(static_cast<std::uint16_t>(x * y * 30 % 256));
    return rgba;
}

Seeds PngSeeds() {
    PngFixture transparent = Picture(3, 2, PNG_COLOR_TYPE_RGB, 8, Rgb);
    // Rgb gives black at (0, 0) alone in this 3 x 2 picture, so the colour key makes one pixel
    // transparent and leaves the other five opaque.
    transparent.transparent = {0, 0, 0};
    PngFixture palette = Picture(5, 2, PNG_COLOR_TYPE_PALETTE, 4, [](auto x, auto y) {
        // Indices run from 0 to 2, matching the three palette entries. Five 4-bit indices fill two
        // and a half bytes, so each row ends in padding.
        return std::vector<std::uint16_t>{static_cast<std::uint16_t>((x + y) % 3)};
    });
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Two alpha values for three colours: PNG lets the list be shorter than the palette, and the
    // colours past its end, blue here, are opaque.
    palette.paletteAlpha = {0, 128};

    const std::string good = EncodePng(Picture(5, 3, PNG_COLOR_TYPE_RGB, 8, Rgb));
    const std::size_t idat = FindChunk(good, "IDAT");
    std::string badCrc = good;
    // FindChunk gives the offset of the chunk's length field, so 8 bytes on, past length and type,
    // is the first byte of compressed data. Flipping one bit there leaves the stored CRC out of
    // step with the data.
    badCrc[idat + 8] = static_cast<char>(badCrc[idat + 8] ^ 1);
    // A text chunk claiming about 1.97 GB, right after the header chunk.
    std::string longText = WithChunkAfterHeader(good, "iTXt", "Title");
    // Overwrites the length field only. The explicit size 4 is needed because the bytes include
    // NULs, at which a plain C string would end.
    longText.replace(FindChunk(longText, "iTXt"), 4, std::string("\x75\x75\x00\x00", 4));
    std::string badSignature = good;
    // Changes the last of the eight signature bytes, so a check that compares fewer would still
    // accept the file.
    badSignature[7] = '\x0b';

    return {
        {"rgb8_odd_width.png", good},
        {"rgba8.png", EncodePng(Picture(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, Rgba))},
        {"rgb8_trns.png", EncodePng(transparent)},
        // libpng flags the tRNS chunk as present but cancels it when a palette follows it.
        {"rgb8_trns_before_plte.png",
         WithChunkAfterHeader(
             WithChunkAfterHeader(EncodePng(Picture(3, 2, PNG_COLOR_TYPE_RGB, 8, Rgb)), "PLTE",
                                  std::string("\xFF\0\0", 3)),
             "tRNS", std::string("\0\0\0\x28\0\0", 6))},
        {"rgb16.png", EncodePng(Picture(3, 2, PNG_COLOR_TYPE_RGB, 16,
                                        [](auto x, auto y) {
                                            // Blue's 0x12FF tells two reductions to 8 bits apart:
                                            // keeping the high byte gives 0x12, rounding gives
                                            // 0x13.
                                            return std::vector<std::uint16_t>{
                                                static_cast<std::uint16_t>(x * 9000),
                                                static_cast<std::uint16_t>(y * 20000), 0x12FF};
                                        }))},
        {"rgba16_interlaced.png", EncodePng(Picture(
                                      9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 16,
                                      [](auto x, auto y) {
                                          return std::vector<std::uint16_t>{
                                              static_cast<std::uint16_t>(x * 7000),
                                              static_cast<std::uint16_t>(y * 7000), 0, 65535};
                                      },
                                      true))},
        {"rgb8_interlaced.png", EncodePng(Picture(13, 11, PNG_COLOR_TYPE_RGB, 8, Rgb, true))},
        {"grey2.png", EncodePng(Picture(7, 2, PNG_COLOR_TYPE_GRAY, 2,
                                        [](auto x, auto y) {
                                            return std::vector<std::uint16_t>{
                                                static_cast<std::uint16_t>((x + y) % 4)};
                                        }))},
        {"grey_alpha8.png",
         EncodePng(Picture(
             2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8,
             [](auto x, auto) {
                 return std::vector<std::uint16_t>{static_cast<std::uint16_t>(x * 100), 200};
             }))},
        {"palette4_trns.png", EncodePng(palette)},
        {"text_chunk_longer_than_file.png", longText},
        {"bad_idat_crc.png", badCrc},
        {"truncated_in_idat.png", good.substr(0, idat + 10)},
        {"huge_header.png", PngSignature +
                                PngHeaderChunk(1000000, 1000000, 8, PNG_COLOR_TYPE_RGB_ALPHA) +
                                PngChunk("IEND", "")},
        {"bad_signature.png", badSignature},
        {"signature_only.png", PngSignature},
    };
}

// --- PCX ---------------------------------------------------------------------------------------

// Scan lines run-length encoded line by line, as paint programs write them.
std::string RunLengthEncoded(const std::vector<std::vector<std::uint8_t>>& lines) {
    // The encoder is handed one line at a time, so no run reaches from one line into the next.
    // Files that need such runs spell out their bytes through Data instead.
    std::string out;
    for (const std::vector<std::uint8_t>& line : lines) {
        PcxFormat::EncodeLine(line, out);
    }
    return out;
}

std::string Data(std::initializer_list<std::uint8_t> bytes) {
    // The braces pick the iterator-range constructor, since pointers do not convert to char. Zero
    // bytes are kept like the rest.
    return {bytes.begin(), bytes.end()};
}

// A header with a 16-colour palette of distinct colours, for the kinds that use it.
std::string WithHeaderPalette(PcxFormat::Header header) {
    for (std::size_t i = 0; i < sizeof header.palette16; ++i) {
        // 37 is odd, so the values do not repeat within the palette even after wrapping at 256.
        // The first two colours are (11, 48, 85) and (122, 159, 196).
        header.palette16[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return PcxHeader(header);
}

Seeds PcxSeeds() {
    // `count` decoded scan lines of `planes` planes of `bytesPerLine` bytes, starting with a run.
    const auto planeLines = [](std::size_t count, std::size_t planes, std::size_t bytesPerLine) {
        std::vector<std::vector<std::uint8_t>> decoded(
            count, std::vector<std::uint8_t>(planes * bytesPerLine));
        for (std::size_t y = 0; y < decoded.size(); ++y) {
            for (std::size_t x = 0; x < decoded[y].size(); ++x) {
                // 0xF0 has its two top bits set, which in PCX marks a run, so it cannot be stored
                // as a plain byte. Lines of fewer than four bytes, such as the two-byte monochrome
                // ones, consist of it entirely.
                decoded[y][x] = static_cast<std::uint8_t>(x < 3 ? 0xF0 : (x * 29 + y * 7) % 256);
            }
        }
        return decoded;
    };
    std::vector<std::vector<std::uint8_t>> lines(6, std::vector<std::uint8_t>(10));
    for (std::size_t y = 0; y < lines.size(); ++y) {
        for (std::size_t x = 0; x < lines[y].size(); ++x) {
            // The largest value is 9 * 3 + 5 * 17 = 112, below the run marker 0xC0, and neighbours
            // differ, so these lines can be stored without runs.
            lines[y][x] = static_cast<std::uint8_t>((x * 3 + y * 17) % 256);
        }
    }
    const std::vector<std::vector<std::uint8_t>> flat(4, std::vector<std::uint8_t>(8, 7));
    // The maxima are inclusive: 9 and 5 with a zero origin mean 10 x 6 pixels, which has to agree
    // with the size of `lines`.
    const std::string header = PcxHeader({.xmax = 9, .ymax = 5, .bytesPerLine = 10});
    const std::string valid = header + RunLengthEncoded(lines) + PcxPalette();
    // In "run_crosses_lines.pcx" 0xC6 repeats 9 six times, over the end of the first four-byte
    // line; 0xC1 then carries a single 0xC5, and 7 completes the eight bytes. "zero_run.pcx"
    // begins with a run of length 0, which adds nothing before its two pixels. "huge_header.pcx"
    // declares 16384 x 16384 pixels, 268435456 bytes, over two runs of 63.
    return {
        {"palette.pcx", valid},
        {"no_palette.pcx", header + RunLengthEncoded(lines)},
        {"run_crosses_lines.pcx", PcxHeader({.xmax = 3, .ymax = 1, .bytesPerLine = 4}) +
                                      Data({0xC6, 9, 0xC1, 0xC5, 7}) + PcxPalette()},
        {"wide_bytes_per_line.pcx", PcxHeader({.xmax = 5, .ymax = 3, .bytesPerLine = 8}) +
                                        RunLengthEncoded(flat) + PcxPalette()},
        // The kinds besides 8 x 1 (the ones written out by hand have runs that cross planes and
        // lines), a monochrome file with an unset header palette, and one refused kind.
        {"truecolour_8x3.pcx", PcxHeader({.xmax = 4, .ymax = 2, .nPlanes = 3, .bytesPerLine = 6}) +
                                   RunLengthEncoded(planeLines(3, 3, 6))},
        {"rgba_8x4.pcx",
         PcxHeader({.xmax = 2, .ymax = 1, .nPlanes = 4, .bytesPerLine = 4}) +
             Data({0xC5, 9, 1, 2, 3, 0xC9, 200, 4, 5, 6, 7, 0xC8, 0xFF, 1, 2, 3, 4, 5, 6, 7})},
        {"mono_1x1.pcx",
         WithHeaderPalette({.bitsPerPixel = 1, .xmax = 12, .ymax = 3, .bytesPerLine = 2}) +
             RunLengthEncoded(planeLines(4, 1, 2))},
        {"mono_unset_palette.pcx",
         PcxHeader({.bitsPerPixel = 1, .xmax = 9, .ymax = 1, .bytesPerLine = 2}) +
             Data({0xA5, 0x40, 0xC2, 0x0F})},
        {"four_2x1.pcx",
         WithHeaderPalette({.bitsPerPixel = 2, .xmax = 10, .ymax = 3, .bytesPerLine = 4}) +
             RunLengthEncoded(planeLines(4, 1, 4))},
        {"sixteen_4x1.pcx",
         WithHeaderPalette({.bitsPerPixel = 4, .xmax = 10, .ymax = 3, .bytesPerLine = 6}) +
             RunLengthEncoded(planeLines(4, 1, 6))},
        {"sixteen_1x4.pcx",
         WithHeaderPalette(
             {.bitsPerPixel = 1, .xmax = 12, .ymax = 3, .nPlanes = 4, .bytesPerLine = 2}) +
             Data({0xA0, 0x60, 0xC9, 0xE0, 0x11, 0x22, 0xC6, 0x00, 0x33, 0x44, 0x55,
                   0x66, 0x77, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x21, 0x43})},
        {"refused_1x2.pcx",
         PcxHeader({.bitsPerPixel = 1, .xmax = 7, .ymax = 1, .nPlanes = 2, .bytesPerLine = 1}) +
             Data({1, 2, 3, 4})},
        {"offset_origin.pcx",
         PcxHeader({.xmin = 100, .ymin = 200, .xmax = 103, .ymax = 201, .bytesPerLine = 4}) +
             RunLengthEncoded(flat).substr(0, 8) + PcxPalette()},
        {"zero_run.pcx", PcxHeader({.xmax = 1, .ymax = 0, .bytesPerLine = 2}) +
                             Data({0xC0, 50, 1, 2}) + PcxPalette()},
        {"truncated_scan_lines.pcx", valid.substr(0, PcxFormat::HeaderSize + 20)},
        {"truncated_palette.pcx", valid.substr(0, valid.size() - 100)},
        {"xmax_below_xmin.pcx",
         PcxHeader({.xmin = 5, .xmax = 4, .ymax = 0, .bytesPerLine = 2}) + Data({1, 2})},
        {"huge_header.pcx", PcxHeader({.xmax = 16383, .ymax = 16383, .bytesPerLine = 16384}) +
                                Data({0xFF, 1, 0xFF, 2})},
        {"header_only.pcx", PcxHeader({.xmax = 1, .ymax = 1, .bytesPerLine = 2}).substr(0, 100)},
    };
}

// Writes one set and stops at the first failure, reporting it on stderr; files written before that
// stay. Existing files of the same name are replaced.
bool Write(const fs::path& directory, const Seeds& seeds) {
    std::error_code error;
    fs::create_directories(directory, error);
    // Tests the error code and not the return value, because create_directories also returns false
    // when the directory already exists.
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", directory.c_str(), error.message().c_str());
        return false;
    }
    for (const auto& [name, bytes] : seeds) {
        // No seed is meant to be empty, so an empty one means that a builder or encoder produced
        // nothing, and the run fails instead of leaving a useless file.
        if (bytes.empty()) {
            std::fprintf(stderr, "seed %s came out empty\n", name.c_str());
            return false;
        }
        // Binary mode keeps the bytes as built, with no line-ending translation of the CRLF seed
        // or the image data.
        std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (directory / name).c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // The chain stops at the first set that fails, so later sets are neither built nor written.
    // The exit status is then 1, against 2 for wrong usage.
    const bool written = Write(root / "obj", ObjSeeds()) && Write(root / "md2", Md2Seeds()) &&
                         Write(root / "png", PngSeeds()) && Write(root / "pcx", PcxSeeds());
    return written ? 0 : 1;
}
