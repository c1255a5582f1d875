// Bad content, one broken thing at a time: a copy of the generated Content with one file missing,
// empty, cut short, replaced by noise or made hostile, loaded the way start-up loads it (the two
// shaders, then Level::Build through the caches) and then drawn for a few frames with the real
// Renderer. Each case asserts the exact console text, what became of the broken asset, that every
// other asset of the scene still loaded, and that the frames were drawn: with the level mesh intact
// the offscreen picture is mostly scene, not clear colour.

#include "assets/ImageFixtures.h"
#include "assets/Model.h"
#include "assets/ModelCache.h"
#include "assets/Texture.h"
#include "assets/TextureCache.h"
#include "camera/Camera.h"
#include "core/ContentPaths.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "render/Renderer.h"
#include "render/SceneTarget.h"
#include "render/Shader.h"
#include "render/ShaderCache.h"
#include "support/GlContext.h"
#include "support/RecordedConsole.h"
#include "world/Player.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string LevelMesh = "models/level/0.obj";
const std::string LevelTexture = "models/level/0.png";
const std::string Gunner = "models/monsters/gunner/tris.md2";
const std::string GunnerSkin = "models/monsters/gunner/skin.pcx";
const std::string Parasite = "models/monsters/parasite/tris.md2";
const std::string ParasiteSkin = "models/monsters/parasite/skin.pcx";
const std::string Tank = "models/monsters/tank/tris.md2";
const std::string TankSkin = "models/monsters/tank/skin.pcx";

// The scene's models in Level::Build's order, each with the texture it asks for.
const std::pair<std::string, std::string> SceneModels[] = {
    {Gunner, GunnerSkin}, {LevelMesh, LevelTexture}, {Parasite, ParasiteSkin}, {Tank, TankSkin}};

// What a good pair of shaders prints: three empty logs each.
const std::string ShaderLogs = "\n\n\n\n\n\n";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A way to break one file, given its path inside the copied Content.
using Mutation = std::function<void(const fs::path&)>;

Mutation Rewrite(std::function<std::string(std::string)> change) {
    return [change](const fs::path& file) { WriteFile(file, change(ReadFile(file))); };
}
Mutation Remove() {
    return [](const fs::path& file) { fs::remove(file); };
}
Mutation Directory() {
    return [](const fs::path& file) {
        fs::remove(file);
        fs::create_directory(file);
    };
}
Mutation Replace(std::string bytes) {
    return Rewrite([bytes](const std::string&) { return bytes; });
}
Mutation Keep(std::size_t bytes) {
    return Rewrite([bytes](std::string file) {
        file.resize(std::min(bytes, file.size()));
        return file;
    });
}
// Cut `bytes` off the end.
Mutation Drop(std::size_t bytes) {
    return Rewrite([bytes](std::string file) {
        file.resize(file.size() - std::min(bytes, file.size()));
        return file;
    });
}
// The same length of noise; the seed is fixed so the case is the same on every run.
Mutation Noise() {
    return Rewrite([](std::string file) {
        std::mt19937 random(20240611);
        for (char& c : file) {
            c = static_cast<char>(random() & 0xFF);
        }
        return file;
    });
}
Mutation Append(std::string tail) {
    return Rewrite([tail](const std::string& file) { return file + tail; });
}
Mutation Put32(std::size_t at, std::int64_t value) {
    return Rewrite([at, value](std::string file) {
        for (int i = 0; i < 4; ++i) {
            file.at(at + i) =
                static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
        }
        return file;
    });
}
Mutation Put16(std::size_t at, std::uint16_t value) {
    return Rewrite([at, value](std::string file) {
        file.at(at) = static_cast<char>(value & 0xFF);
        file.at(at + 1) = static_cast<char>(value >> 8);
        return file;
    });
}

std::uint32_t Little32(const std::string& file, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(file.at(at + i));
    }
    return value;
}
std::uint32_t Big32(const std::string& file, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(file.at(at + i));
    }
    return value;
}

// One PNG chunk with its length and CRC.
std::string PngChunk(const std::string& type, const std::string& data) {
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>((data.size() >> shift) & 0xFF);
    }
    const std::string body = type + data;
    chunk += body;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>((crc >> shift) & 0xFF);
    }
    return chunk;
}

// Offset of the first chunk of a type (its length field), or npos.
std::size_t FindChunk(const std::string& file, const std::string& type) {
    for (std::size_t at = 8; at + 8 <= file.size(); at += 12 + Big32(file, at)) {
        if (file.compare(at + 4, 4, type) == 0) {
            return at;
        }
    }
    return std::string::npos;
}

// A 4 x 4 picture in the given PNG colour type and depth.
std::string SmallPng(int colourType, int bitDepth, bool interlaced = false) {
    PngFixture fixture;
    fixture.width = 4;
    fixture.height = 4;
    fixture.colourType = colourType;
    fixture.bitDepth = bitDepth;
    fixture.interlaced = interlaced;
    const int samples = 16 * ChannelsOf(colourType);
    const int top = colourType == PNG_COLOR_TYPE_PALETTE ? 1 : (1 << bitDepth) - 1;
    for (int i = 0; i < samples; ++i) {
        fixture.samples.push_back(static_cast<std::uint16_t>(i * 37 % (top + 1)));
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        fixture.palette = {{200, 40, 0}, {0, 90, 200}};
    }
    return EncodePng(fixture);
}

// Signature and a header claiming 1,000,000 x 1,000,000 RGBA pixels, then nothing.
std::string MillionSquarePng() {
    std::string header;
    for (const std::uint32_t value : {1000000u, 1000000u}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    header += std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header);
}

// What the broken asset itself is left with.
enum class Outcome {
    Usable,   // a model with triangles to draw, or a texture with an image
    Unusable, // a model with nothing to draw, or a texture without an image
    Either,   // not asserted: a replayed regression file, whose result is whatever it is
};

struct Case {
    std::string name;
    std::string asset; // relative to Content/; empty for the whole folder
    Mutation mutate;
    // The whole console text of the start-up loads, exact. "{path}" stands for the broken asset's
    // full path and "{content}" for the Content directory; "{log}" for a driver's compile or link
    // log that reports an error (its wording is the driver's). "{any}" alone: not asserted.
    std::string printed;
    Outcome outcome;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

bool IsShader(const std::string& asset) {
    return asset.rfind("shaders/", 0) == 0;
}

// --- The cases -----------------------------------------------------------------------------

std::string MissingMessage(const std::string& asset) {
    const std::string extension = asset.substr(asset.rfind('.'));
    if (extension == ".png") {
        return "Requested PNG file either does not exist or is not accessible.\n{path}\n";
    }
    if (extension == ".pcx") {
        return "Requested PCX file either does not exist or is not accessible.\n{path}\n";
    }
    return "file {path} not found?";
}

std::string Md2Rejected(const std::string& reason) {
    return "MD2 file {path} rejected: " + reason + "\n";
}
std::string PcxRejected(const std::string& reason) {
    return "PCX file {path} rejected: " + reason + "\n";
}

void AddMissing(std::vector<Case>& cases) {
    for (const std::string& asset :
         {LevelMesh, LevelTexture, Gunner, GunnerSkin, Parasite, ParasiteSkin, Tank, TankSkin}) {
        cases.push_back({"missing " + asset, asset, Remove(), ShaderLogs + MissingMessage(asset),
                         Outcome::Unusable});
    }
    // A directory where a file should be opens on this platform but does not read: the loaders
    // take it for a file they cannot have.
    for (const std::string& asset : {LevelMesh, LevelTexture, Gunner, TankSkin}) {
        cases.push_back({"directory " + asset, asset, Directory(),
                         ShaderLogs + MissingMessage(asset), Outcome::Unusable});
    }
}

void AddObjCases(std::vector<Case>& cases) {
    const auto add = [&](std::string name, Mutation mutate, Outcome outcome) {
        // Lines outside the subset are skipped without a word.
        cases.push_back(
            {"obj " + std::move(name), LevelMesh, std::move(mutate), ShaderLogs, outcome});
    };
    add("cut inside the first line", Keep(20), Outcome::Unusable);
    add("cut in the middle of a number", Keep(4000), Outcome::Unusable);
    add("index 0", Append("f 0/1/1 1/1/1 2/1/1\n"), Outcome::Usable);
    add("negative indices", Append("f -1/-1/-1 -2/-2/-2 -3/-3/-3\n"), Outcome::Usable);
    add("indices past the end", Append("f 1/1/1 2/2/2 99999/1/1\nf 1/99999/1 2/2/2 3/3/3\n"),
        Outcome::Usable);
    add("numbers of hundreds of digits",
        Append("v " + std::string(400, '9') + " 0." + std::string(300, '1') + " 1e" +
               std::string(300, '9') + "\nvt 0." + std::string(500, '5') + " 1\nf " +
               std::string(300, '7') + "/1/1 1/" + std::string(300, '1') + "/1 2/2/2\n"),
        Outcome::Usable);
    add("lines of megabytes",
        Append("# " + std::string(4 << 20, 'x') + "\nv" + std::string(1 << 20, ' ') + "1 2 3\nf" +
               std::string(1 << 20, ' ') + "1/1/1 2/2/2 3/3/3\n"),
        Outcome::Usable);
    add("only faces", Rewrite([](const std::string& file) {
            std::string faces;
            std::size_t start = 0;
            while (start < file.size()) {
                std::size_t end = file.find('\n', start);
                end = end == std::string::npos ? file.size() : end + 1;
                if (file.compare(start, 2, "f ") == 0) {
                    faces += file.substr(start, end - start);
                }
                start = end;
            }
            return faces;
        }),
        Outcome::Unusable);
}

// MD2 header fields, by offset.
constexpr std::size_t SkinWidth = 8;
constexpr std::size_t SkinCount = 20;
constexpr std::size_t VertexCount = 24;
constexpr std::size_t TexCoordCount = 28;
constexpr std::size_t TriangleCount = 32;
constexpr std::size_t FrameCount = 40;
constexpr std::size_t SkinOffset = 44;
constexpr std::size_t TexCoordOffset = 48;
constexpr std::size_t TriangleOffset = 52;
constexpr std::size_t FrameOffset = 56;

void AddMd2Cases(std::vector<Case>& cases) {
    const auto add = [&](std::string name, const std::string& asset, Mutation mutate,
                         std::string printed, Outcome outcome) {
        cases.push_back({"md2 " + std::move(name), asset, std::move(mutate),
                         ShaderLogs + std::move(printed), outcome});
    };
    add("cut in the magic", Parasite, Keep(3), "MD2 File is not valid\n", Outcome::Unusable);
    add("cut inside the header", Parasite, Keep(40),
        Md2Rejected("the file ends inside the 68-byte header"), Outcome::Unusable);
    add("cut in the texture coordinates", Parasite, Keep(200),
        Md2Rejected("the texture-coordinate block reaches outside the file"), Outcome::Unusable);
    add("cut in the triangles", Parasite, Keep(6000),
        Md2Rejected("the triangle block reaches outside the file"), Outcome::Unusable);
    add("cut in the frames", Parasite, Keep(100000),
        Md2Rejected("the frame block reaches outside the file"), Outcome::Unusable);
    add("one byte short", Gunner, Drop(1), Md2Rejected("the frame block reaches outside the file"),
        Outcome::Unusable);
    add("version 7", Tank, Put32(4, 7), "MD2 version not supported\n", Outcome::Unusable);

    // Every count and every offset, hostile in turn. The file is about 320 KiB, so 1 << 20 lies
    // past its end.
    const std::string negative = Md2Rejected("a count in the header is negative");
    const std::string skins = Md2Rejected("the skin block reaches outside the file");
    const std::string texCoords =
        Md2Rejected("the texture-coordinate block reaches outside the file");
    const std::string triangles = Md2Rejected("the triangle block reaches outside the file");
    const std::string frames = Md2Rejected("the frame block reaches outside the file");
    const std::string vertexIndex = Md2Rejected("a triangle names a vertex past the vertex count");
    const std::string texCoordIndex =
        Md2Rejected("a triangle names a texture coordinate past the texture-coordinate count");
    const struct {
        const char* field;
        std::size_t at;
        std::int64_t value;
        std::string printed;
        Outcome outcome;
    } fields[] = {
        // No skins: the model draws, with no texture of its own.
        {"skin count 0", SkinCount, 0, "", Outcome::Usable},
        {"skin count -1", SkinCount, -1, negative, Outcome::Unusable},
        {"skin count huge", SkinCount, 0x7FFFFFFF, skins, Outcome::Unusable},
        {"skin count past the end", SkinCount, 1 << 20, skins, Outcome::Unusable},
        {"vertex count 0", VertexCount, 0, vertexIndex, Outcome::Unusable},
        {"vertex count -1", VertexCount, -1, negative, Outcome::Unusable},
        {"vertex count huge", VertexCount, 0x7FFFFFFF, frames, Outcome::Unusable},
        {"vertex count past the end", VertexCount, 1 << 20, frames, Outcome::Unusable},
        {"texture-coordinate count 0", TexCoordCount, 0, texCoordIndex, Outcome::Unusable},
        {"texture-coordinate count -1", TexCoordCount, -1, negative, Outcome::Unusable},
        {"texture-coordinate count huge", TexCoordCount, 0x7FFFFFFF, texCoords, Outcome::Unusable},
        {"texture-coordinate count past the end", TexCoordCount, 1 << 20, texCoords,
         Outcome::Unusable},
        // Frames without triangles: nothing to draw, nothing wrong.
        {"triangle count 0", TriangleCount, 0, "", Outcome::Unusable},
        {"triangle count -1", TriangleCount, -1, negative, Outcome::Unusable},
        {"triangle count huge", TriangleCount, 0x7FFFFFFF, triangles, Outcome::Unusable},
        {"triangle count past the end", TriangleCount, 1 << 20, triangles, Outcome::Unusable},
        {"frame count 0", FrameCount, 0, "", Outcome::Unusable},
        {"frame count -1", FrameCount, -1, negative, Outcome::Unusable},
        {"frame count huge", FrameCount, 0x7FFFFFFF, frames, Outcome::Unusable},
        {"frame count past the end", FrameCount, 1 << 20, frames, Outcome::Unusable},
        // The skin name is read from the header: "IDP2\x08", a path with no extension.
        {"skin offset 0", SkinOffset, 0, "Unsupported TEXTURE Type: .\n", Outcome::Usable},
        {"skin offset -1", SkinOffset, -1, skins, Outcome::Unusable},
        {"skin offset huge", SkinOffset, 0x7FFFFFFF, skins, Outcome::Unusable},
        {"skin offset past the end", SkinOffset, 1 << 20, skins, Outcome::Unusable},
        // The texture coordinates are read from the header: odd, but inside the file.
        {"texture-coordinate offset 0", TexCoordOffset, 0, "", Outcome::Usable},
        {"texture-coordinate offset -1", TexCoordOffset, -1, texCoords, Outcome::Unusable},
        {"texture-coordinate offset huge", TexCoordOffset, 0x7FFFFFFF, texCoords,
         Outcome::Unusable},
        {"texture-coordinate offset past the end", TexCoordOffset, 1 << 20, texCoords,
         Outcome::Unusable},
        // The magic read as vertex indices names vertices far past the count.
        {"triangle offset 0", TriangleOffset, 0, vertexIndex, Outcome::Unusable},
        {"triangle offset -1", TriangleOffset, -1, triangles, Outcome::Unusable},
        {"triangle offset huge", TriangleOffset, 0x7FFFFFFF, triangles, Outcome::Unusable},
        {"triangle offset past the end", TriangleOffset, 1 << 20, triangles, Outcome::Unusable},
        // The frames are read from the start of the file: garbage positions, still drawable.
        {"frame offset 0", FrameOffset, 0, "", Outcome::Usable},
        {"frame offset -1", FrameOffset, -1, frames, Outcome::Unusable},
        {"frame offset huge", FrameOffset, 0x7FFFFFFF, frames, Outcome::Unusable},
        {"frame offset past the end", FrameOffset, 1 << 20, frames, Outcome::Unusable},
        {"skin width 0", SkinWidth, 0, Md2Rejected("the skin width or height is not positive"),
         Outcome::Unusable},
        {"skin height 0", SkinWidth + 4, 0, Md2Rejected("the skin width or height is not positive"),
         Outcome::Unusable},
    };
    for (const auto& field : fields) {
        add(field.field, Parasite, Put32(field.at, field.value), field.printed, field.outcome);
    }

    // The first triangle's first corner, pointed one past each count.
    const auto firstTriangle = [](std::size_t corner, std::size_t countAt) {
        return Rewrite([corner, countAt](std::string file) {
            const std::uint32_t count = Little32(file, countAt);
            const std::size_t at = Little32(file, TriangleOffset) + 2 * corner;
            file.at(at) = static_cast<char>(count & 0xFF);
            file.at(at + 1) = static_cast<char>(count >> 8);
            return file;
        });
    };
    add("vertex index past the count", Tank, firstTriangle(0, VertexCount), vertexIndex,
        Outcome::Unusable);
    add("texture-coordinate index past the count", Tank, firstTriangle(3, TexCoordCount),
        texCoordIndex, Outcome::Unusable);

    // A skin name of 64 bytes without a NUL: its extension runs on past ".pcx".
    add("skin name without NUL", Parasite, Rewrite([](std::string file) {
            const std::size_t at = Little32(file, SkinOffset);
            const std::string name = Parasite.substr(0, Parasite.rfind('/')) + "/skin.pcx";
            file.replace(at, 64, name + std::string(64 - name.size(), 'x'));
            return file;
        }),
        "Unsupported TEXTURE Type: ..pcx" + std::string(64 - 33, 'x') + "\n", Outcome::Usable);
    // Frame names of 16 bytes without a NUL, on the player: it no longer has "stand" or "walk" and
    // shows its one animation's first frame while it walks.
    add("frame names without NUL", Gunner, Rewrite([](std::string file) {
            const std::size_t vertices = Little32(file, VertexCount);
            const std::size_t count = Little32(file, FrameCount);
            const std::size_t first = Little32(file, FrameOffset);
            for (std::size_t f = 0; f < count; ++f) {
                file.replace(first + f * (40 + 4 * vertices) + 24, 16, "walkwalkwalkwalk");
            }
            return file;
        }),
        "", Outcome::Usable);
}

// PCX header fields, by offset, and the generated skins' layout: 256 x 256, BytesPerLine 256,
// the palette in the last 769 bytes.
constexpr std::size_t PcxXmin = 4;
constexpr std::size_t PcxXmax = 8;
constexpr std::size_t PcxBytesPerLine = 66;
constexpr std::size_t PaletteTail = 769;

void AddPcxCases(std::vector<Case>& cases) {
    const auto add = [&](std::string name, Mutation mutate, std::string printed, Outcome outcome) {
        cases.push_back({"pcx " + std::move(name), GunnerSkin, std::move(mutate),
                         ShaderLogs + std::move(printed), outcome});
    };
    add("cut inside the header", Keep(100),
        PcxRejected("the file is shorter than its 128-byte header"), Outcome::Unusable);
    add("cut early in the scan lines", Keep(1128),
        PcxRejected("the file is too short to hold the image its header describes"),
        Outcome::Unusable);
    add("cut at the end of the scan lines", Drop(PaletteTail + 1),
        PcxRejected("the file ends inside the scan lines"), Outcome::Unusable);
    // Without its colours the picture is grey, but it is still a picture.
    add("cut inside the palette", Drop(100),
        "PCX file {path} palette ignored: the file ends inside its 768 bytes, so the image stays "
        "grey\n",
        Outcome::Usable);
    add("no palette marker", Rewrite([](std::string file) {
            file.at(file.size() - PaletteTail) = 0;
            return file;
        }),
        "", Outcome::Usable);
    add("Xmax below Xmin", Put16(PcxXmin, 300), PcxRejected("Xmax is below Xmin in the header"),
        Outcome::Unusable);
    add("Xmax huge", Put16(PcxXmax, 0xFFFF),
        PcxRejected("the image is wider or taller than the largest texture allowed"),
        Outcome::Unusable);
    add("Xmax past BytesPerLine", Put16(PcxXmax, 1000),
        PcxRejected("BytesPerLine is 0 or below the image width"), Outcome::Unusable);
    add("BytesPerLine 0", Put16(PcxBytesPerLine, 0),
        PcxRejected("BytesPerLine is 0 or below the image width"), Outcome::Unusable);
    add("BytesPerLine below the width", Put16(PcxBytesPerLine, 255),
        PcxRejected("BytesPerLine is 0 or below the image width"), Outcome::Unusable);
    add("BytesPerLine huge", Put16(PcxBytesPerLine, 0xFFFF),
        PcxRejected("the file is too short to hold the image its header describes"),
        Outcome::Unusable);
    // The data ends on a run's count byte, whose value byte is missing.
    add("run crosses the end of the data", Rewrite([](std::string file) {
            // Cut just after the last run's count byte.
            std::size_t lastRun = 0;
            for (std::size_t at = 128; at < file.size() - PaletteTail;) {
                const bool run = (static_cast<unsigned char>(file[at]) & 0xC0) == 0xC0;
                lastRun = run ? at : lastRun;
                at += run ? 2 : 1;
            }
            file.resize(lastRun + 1);
            return file;
        }),
        PcxRejected("the file ends inside the scan lines"), Outcome::Unusable);
    // A run of length 0 produces nothing; the picture is the same.
    add("run of length 0", Rewrite([](std::string file) {
            file.insert(128, std::string("\xC0\x07", 2));
            return file;
        }),
        "", Outcome::Usable);
}

void AddPngCases(std::vector<Case>& cases) {
    const auto add = [&](std::string name, Mutation mutate, std::string printed, Outcome outcome) {
        cases.push_back({"png " + std::move(name), LevelTexture, std::move(mutate),
                         ShaderLogs + std::move(printed), outcome});
    };
    const std::string notPng = "Requested texture at {path} is not a valid PNG file.\n";
    const std::string libpng = "weird error of some kind in LibPNG.\n";
    const std::string unknown = "png image was an unknown format\n";
    add("cut in the signature", Keep(5), notPng, Outcome::Unusable);
    add("cut inside the header chunk", Keep(20), libpng, Outcome::Unusable);
    add("cut inside the image data", Rewrite([](std::string file) {
            file.resize(FindChunk(file, "IDAT") + 1000);
            return file;
        }),
        libpng, Outcome::Unusable);
    // The end chunk is never read: the image is complete without it.
    add("cut before the end chunk", Drop(12), "", Outcome::Usable);
    add("text", Replace("this is not a picture\n"), notPng, Outcome::Unusable);
    add("bad CRC in the image data", Rewrite([](std::string file) {
            const std::size_t idat = FindChunk(file, "IDAT");
            file.at(idat + 8 + 100) = static_cast<char>(file.at(idat + 8 + 100) ^ 0x20);
            return file;
        }),
        libpng, Outcome::Unusable);
    add("1,000,000 x 1,000,000 header", Replace(MillionSquarePng()), libpng, Outcome::Unusable);
    add("16-bit RGB", Replace(SmallPng(PNG_COLOR_TYPE_RGB, 16)), "", Outcome::Usable);
    add("interlaced RGB with alpha", Replace(SmallPng(PNG_COLOR_TYPE_RGB_ALPHA, 8, true)), "",
        Outcome::Usable);
    add("palette", Replace(SmallPng(PNG_COLOR_TYPE_PALETTE, 8)), unknown, Outcome::Unusable);
    add("grey", Replace(SmallPng(PNG_COLOR_TYPE_GRAY, 8)), unknown, Outcome::Unusable);
    add("grey 2-bit", Replace(SmallPng(PNG_COLOR_TYPE_GRAY, 2)), unknown, Outcome::Unusable);
    add("grey with alpha", Replace(SmallPng(PNG_COLOR_TYPE_GRAY_ALPHA, 8)), unknown,
        Outcome::Unusable);
}

// Every model and texture file of the scene empty, cut in half and replaced by noise.
void AddEveryAsset(std::vector<Case>& cases) {
    struct Printed {
        std::string asset;
        std::string empty;
        std::string half;
        std::string noise;
        Outcome halfOutcome;
    };
    const std::string notPng = "Requested texture at {path} is not a valid PNG file.\n";
    std::vector<Printed> assets = {
        // Lines outside the subset are skipped without a word; half the faces still draw.
        {LevelMesh, "", "", "", Outcome::Usable},
        {LevelTexture, notPng, "weird error of some kind in LibPNG.\n", notPng, Outcome::Unusable},
    };
    for (const std::string& model : {Gunner, Parasite, Tank}) {
        assets.push_back({model, "MD2 File is not valid\n",
                          Md2Rejected("the frame block reaches outside the file"),
                          "MD2 File is not valid\n", Outcome::Unusable});
    }
    for (const std::string& skin : {GunnerSkin, ParasiteSkin, TankSkin}) {
        // The noise is the same for every file, and so is its header's first complaint.
        assets.push_back({skin, PcxRejected("the file is shorter than its 128-byte header"),
                          PcxRejected("the file ends inside the scan lines"),
                          PcxRejected("Ymax is below Ymin in the header"), Outcome::Unusable});
    }
    const Mutation half = Rewrite([](std::string file) {
        file.resize(file.size() / 2);
        return file;
    });
    for (const Printed& a : assets) {
        cases.push_back(
            {"empty " + a.asset, a.asset, Keep(0), ShaderLogs + a.empty, Outcome::Unusable});
        cases.push_back({"half " + a.asset, a.asset, half, ShaderLogs + a.half, a.halfOutcome});
        cases.push_back(
            {"noise " + a.asset, a.asset, Noise(), ShaderLogs + a.noise, Outcome::Unusable});
    }
}

void AddShaderCases(std::vector<Case>& cases) {
    const struct {
        std::string asset;
        std::string before; // what the other shader files print before this one's lines
        std::string after;
    } files[] = {
        {"shaders/fullbright.vs", "", "\n\n\n"},
        {"shaders/fullbright.fs", "", "\n\n\n"},
        {"shaders/flat.vs", "\n\n\n", ""},
        {"shaders/flat.fs", "\n\n\n", ""},
    };
    for (const auto& file : files) {
        const std::string program =
            file.asset.substr(8, file.asset.rfind('.') - 8); // "fullbright" or "flat"
        const std::string unreadable = "Shader source {path} could not be read; the program \"" +
                                       program + "\" is left empty.\n";
        const auto add = [&](std::string name, Mutation mutate, std::string own) {
            cases.push_back({"shader " + std::move(name) + " " + file.asset, file.asset,
                             std::move(mutate), file.before + std::move(own) + file.after,
                             Outcome::Unusable});
        };
        add("missing", Remove(), unreadable);
        add("directory", Directory(), unreadable);
        // Broken sources compile with errors; the logs say so and the program goes on.
        add("empty", Keep(0), "{log}");
        add("cut short", Keep(40), "{log}");
        add("noise", Noise(), "{log}");
        add("syntax error", Append("\nthis is not GLSL\n"), "{log}");
    }
    // Both stages compile, but the fragment stage has no main: the link fails.
    cases.push_back({"shader does not link", "shaders/flat.fs",
                     Replace("#version 330 core\nout vec4 colour;\n"
                             "void notMain() { colour = vec4(1.0); }\n"),
                     "\n\n\n\n\n{log}", Outcome::Unusable});
}

void AddWholeFolder(std::vector<Case>& cases) {
    std::string printed;
    for (const char* shader : {"fullbright", "flat"}) {
        for (const char* stage : {".vs", ".fs"}) {
            printed += "Shader source {content}/shaders/" + std::string(shader) + stage +
                       " could not be read; the program \"" + shader + "\" is left empty.\n";
        }
    }
    for (const auto& [model, skin] : SceneModels) {
        printed += "file {content}/" + model + " not found?";
    }
    cases.push_back({"whole Content folder missing", "",
                     [](const fs::path& content) { fs::remove_all(content); }, printed,
                     Outcome::Unusable});
}

// Any input that once crashed a decoder is kept in tests/data/regressions/<obj|md2|pcx|png>/ and
// replayed here in place of the scene's file of that kind (fuzz/run.sh seeds the fuzzers with the
// same files). What it prints is not fixed; that it loads without harm and the frame is drawn is.
void AddRegressionFiles(std::vector<Case>& cases) {
    const std::pair<const char*, std::string> kinds[] = {
        {"obj", LevelMesh}, {"md2", Parasite}, {"pcx", GunnerSkin}, {"png", LevelTexture}};
    for (const auto& [kind, asset] : kinds) {
        const fs::path directory = fs::path(TEST_DATA_DIR) / "regressions" / kind;
        if (!fs::is_directory(directory)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(directory)) {
            cases.push_back(
                {"regression " + std::string(kind) + " " + entry.path().filename().string(), asset,
                 Replace(ReadFile(entry.path())), "{any}", Outcome::Either});
        }
    }
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    AddMissing(cases);
    AddObjCases(cases);
    AddMd2Cases(cases);
    AddPcxCases(cases);
    AddPngCases(cases);
    AddEveryAsset(cases);
    AddShaderCases(cases);
    AddWholeFolder(cases);
    AddRegressionFiles(cases);
    return cases;
}

// --- The runner ----------------------------------------------------------------------------

std::string Substitute(std::string text, const std::string& token, const std::string& value) {
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size())) {
        text.replace(at, token.size(), value);
    }
    return text;
}

// The expected text as a pattern: everything literal except "{log}".
std::regex ExpectedPattern(const std::string& expected) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    std::string pattern;
    std::size_t start = 0;
    for (std::size_t at = expected.find("{log}");; at = expected.find("{log}", start)) {
        const std::string literal = expected.substr(start, at - start);
        pattern += std::regex_replace(literal, special, R"(\$&)");
        if (at == std::string::npos) {
            break;
        }
        // A log that reports an error, ending in the line break the loader adds.
        pattern += R"([\s\S]*?[Ee][Rr][Rr][Oo][Rr][\s\S]*?\n)";
        start = at + 5;
    }
    return std::regex(pattern);
}

// The generated content beside this test binary, where the program would find it.
fs::path GeneratedContent() {
    return fs::path(ContentPaths::DirectoryOf(ExecutablePath())) / "Content";
}

// The pieces of a start-up built for one case: swapped into the Engine while the case runs, then
// swapped back and released, GL objects included, so that no case sees another's.
class Scene {
public:
    Scene() : engine(*EngineHolder::Instance().engine), renderer(*engine.display.renderer) {
        std::swap(engine.shaderCache, shaders);
        std::swap(engine.textureCache, textures);
        std::swap(engine.modelCache, models);
        std::swap(engine.level, level);
        previousShaders = {renderer.target->sceneShader, renderer.screenShader};
    }

    ~Scene() {
        renderer.target->sceneShader = previousShaders.first;
        renderer.screenShader = previousShaders.second;
        std::swap(engine.shaderCache, shaders);
        std::swap(engine.textureCache, textures);
        std::swap(engine.modelCache, models);
        std::swap(engine.level, level);

        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        for (Model* model : models.models) {
            for (const auto& [name, buffers] : model->animations) {
                glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
            }
            glDeleteVertexArrays(1, &model->vao);
            delete model;
        }
        for (Texture* texture : textures.textures) {
            glDeleteTextures(1, &texture->id);
            delete texture;
        }
        for (Shader* shader : shaders.shaders) {
            glDeleteProgram(shader->program);
            delete shader;
        }
        // Actors are never deleted, in the program or here: the case's world stays reachable, as
        // the program's does, and costs a few hundred bytes.
        static auto* const retired = new std::vector<Level>();
        retired->push_back(std::move(level));
        previousShaders.first->Use();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Start-up's loads in start-up's order: the scene shader, the screen shader, then the Level.
    void Load() {
        renderer.target->sceneShader = engine.shaderCache.Get("fullbright");
        renderer.screenShader = engine.shaderCache.Get("flat");
        engine.level.Build("maps/0.lvl");
    }

    // A few frames of the loop, with a move order after the first, as the program runs them.
    void RunFrames(int count) {
        const float previousDelta = engine.deltaTime;
        engine.deltaTime = 0.05f;
        for (int frame = 0; frame < count; ++frame) {
            if (frame == 1) {
                engine.level.player->MoveTo({8.0f, 0.0f, 4.0f});
            }
            for (Actor* actor : engine.level.actors) {
                actor->Update();
            }
            engine.level.camera->Update();
            glBindVertexArray(0);
            renderer.DrawScene();
            renderer.DrawScreen();
        }
        engine.deltaTime = previousDelta;
    }

    // Share of the offscreen picture that is not the clear colour, 0 to 1.
    double SceneCoverage() const {
        std::vector<unsigned char> pixels(std::size_t{Renderer::Width} * Renderer::Height * 3);
        glBindTexture(GL_TEXTURE_2D, renderer.target->colourTexture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        std::size_t scene = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 3) {
            scene += std::abs(pixels[i] - 102) > 2 || pixels[i + 1] > 2 ||
                     std::abs(pixels[i + 2] - 178) > 2;
        }
        return static_cast<double>(scene) / static_cast<double>(pixels.size() / 3);
    }

    Engine& engine;
    Renderer& renderer;

private:
    ShaderCache shaders;
    TextureCache textures;
    ModelCache models;
    Level level;
    std::pair<Shader*, Shader*> previousShaders;
};

bool ModelUsable(const Model& model) {
    return !model.animations.empty() && model.vertexCount > 0;
}
bool TextureUsable(const Texture& texture) {
    return texture.id != 0 && texture.format != 0 && texture.width > 0 && texture.height > 0;
}

class BadContent : public testing::TestWithParam<Case> {};

TEST_P(BadContent, LoadsWhatItCanSaysWhatItCannotAndDraws) {
    const Case& c = GetParam();
    const fs::path generated = GeneratedContent();
    ASSERT_NE(OpenTestWindow().window, nullptr);
    ASSERT_TRUE(fs::exists(generated / LevelMesh))
        << "no generated content beside the test binary: build the content_models target";

    const ScopedContentDirectory directory;
    // Extensions are cut at the last "." of the full path: the expected texts assume none before.
    ASSERT_EQ(directory.root.string().find('.'), std::string::npos) << directory.root;
    const fs::path content = directory.root / "Content";
    fs::copy(generated, content,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path broken = c.asset.empty() ? content : content / c.asset;
    c.mutate(broken);

    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    Scene scene;
    std::string printed;
    {
        const RecordedConsole console;
        scene.Load();
        printed = console.text;
    }
    const std::string expected =
        Substitute(Substitute(c.printed, "{path}", broken.string()), "{content}", content.string());
    EXPECT_TRUE(c.printed == "{any}" || std::regex_match(printed, ExpectedPattern(expected)))
        << "printed:\n[" << printed << "]\nexpected:\n[" << expected << "]";

    // The broken asset, then every other asset of the scene.
    Engine& engine = scene.engine;
    for (const auto& [modelPath, skinPath] : SceneModels) {
        SCOPED_TRACE(modelPath);
        Model* model = engine.modelCache.Get(modelPath);
        if (modelPath == c.asset) {
            if (c.outcome != Outcome::Either) {
                EXPECT_EQ(ModelUsable(*model), c.outcome == Outcome::Usable);
            }
        } else if (!c.asset.empty()) {
            EXPECT_TRUE(ModelUsable(*model));
            ASSERT_NE(model->texture, nullptr);
            if (skinPath != c.asset) {
                EXPECT_TRUE(TextureUsable(*model->texture));
            }
        }
    }
    for (const Texture* texture : engine.textureCache.textures) {
        SCOPED_TRACE(texture->path);
        if (texture->path == c.asset) {
            if (c.outcome != Outcome::Either) {
                EXPECT_EQ(TextureUsable(*texture), c.outcome == Outcome::Usable);
            }
        } else if (texture->path.find("models/") == 0) {
            EXPECT_TRUE(TextureUsable(*texture));
        }
    }
    if (c.asset == LevelTexture ||
        (c.asset.size() > 4 && c.asset.substr(c.asset.size() - 4) == ".pcx")) {
        bool requested = false;
        for (const Texture* texture : engine.textureCache.textures) {
            requested = requested || texture->path == c.asset;
        }
        EXPECT_TRUE(requested) << "the broken texture was never asked for";
    }
    if (IsShader(c.asset)) {
        const Shader* shader = engine.shaderCache.Get(
            c.asset.find("flat") != std::string::npos ? "flat" : "fullbright");
        const bool missing = printed.find("could not be read") != std::string::npos;
        EXPECT_EQ(shader->program == 0, missing);
    }

    // The frames go on whatever failed: a missing texture draws as name 0, a model without
    // frames is skipped, a broken program leaves the pass with whatever program was current.
    scene.RunFrames(4);
    const bool brokenProgram = c.asset.empty() || IsShader(c.asset);
    if (!brokenProgram) {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // A replayed level mesh may be anything, placed anywhere.
    const bool levelShows = ModelUsable(*engine.modelCache.Get(LevelMesh)) &&
                            !(c.asset == LevelMesh && c.outcome == Outcome::Either) &&
                            (!IsShader(c.asset) || c.asset.find("flat") != std::string::npos);
    if (levelShows) {
        EXPECT_GT(scene.SceneCoverage(), 0.5) << "the offscreen picture is mostly clear colour";
    }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (char c : info.param.name) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Matrix, BadContent, testing::ValuesIn(AllCases()), CaseName);

} // namespace
