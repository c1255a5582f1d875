// The engine's decoders against peer libraries on the same bytes in memory. Every benchmark first
// checks that ours and the peer agree and stops the run if they do not. Names are
// "Format/input/implementation"; bench/format_table.py turns the JSON into the table. Links the
// decoders alone, not the engine: the path search has its own binary (SearchBench.cpp).

#include "BenchSupport.h"

#include "assets/Md2File.h"
#include "assets/Md2Format.h"
#include "assets/ObjFile.h"
#include "assets/PcxImage.h"
#include "assets/PngImage.h"
#include "core/SceneFiles.h"

#include <SDL_image.h>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>
#include <stb/stb_image.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using bench::Fail;

// Paths are appended with their own leading slash, so this one needs no trailing slash.
const std::string ContentDirectory = DONT_CRASH_CONTENT_DIR;

// ---------------------------------------------------------------------------------------------
// Inputs

struct Input {
    // Becomes the middle part of the benchmark name, as in "OBJ/level-0.obj/ours", so it must not
    // contain a slash itself.
    std::string name;
    // The encoded file as a whole. The registered benchmarks decode straight from this string, so
    // it must stay unchanged and in place until the run is over.
    std::string bytes;
    bool large = false; // large inputs are also measured with a cold allocator
};

// The generated mesh goes through a file in the temp directory, as a loader would meet it.
std::string WrittenAndReadBack(const std::string& fileName, std::string_view bytes) {
    const std::string path = bench::TempDirectory() + "/" + fileName;
    bench::WriteFile(path, bytes);
    return bench::ReadFile(path);
}

// Copies the bytes unchanged, zero bytes included, because the length is passed along with the
// pointer.
std::string AsString(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The pointer is valid only as long as the input's string is neither changed nor destroyed.
const std::uint8_t* Bytes(const Input& input) {
    return reinterpret_cast<const std::uint8_t*>(input.bytes.data());
}

std::vector<Input> ObjInputs() {
    // The triangle count in the name follows from the side, 2 * (side - 1)^2: 12 gives 242 and 401
    // gives 320,000.
    const int side = bench::Small() ? 12 : 401; // 320,000 triangles when large
    return {
        {"generated-" + std::to_string(2 * (side - 1) * (side - 1)) + "-triangles",
         WrittenAndReadBack("mesh.obj", bench::GenerateObjMesh(side)), true},
        {"level-0.obj",
         bench::ReadFile(ContentDirectory + "/" + std::string(SceneFiles::LevelMesh.model))},
    };
}

// Directory names under models/monsters; the MD2 and the PCX inputs are both read from these
// directories.
const char* const SceneModels[] = {"gunner", "parasite", "tank"};

// Assimp refuses a file whose frame block ends exactly at the end of the file, as the content
// generator writes them; files in the wild end with a GL command list. So every MD2 input gets an
// empty one (a single 0 word), which neither decoder reads.
std::string WithEmptyGlCommands(std::string bytes) {
    Md2Format::Header header = Md2Format::ReadHeader(bytes).value();
    // Has to be taken before the append, because the new word starts where the file used to end.
    // For a file of 1000 bytes the command offset becomes 1000 and the end offset 1004.
    const auto end = static_cast<std::int32_t>(bytes.size());
    bytes.append(4, '\0');
    header.glCommandCount = 1;
    header.glCommandOffset = end;
    header.endOffset = end + 4;
    const auto headerBytes = Md2Format::WriteHeader(header);
    // Overwrites the old header at the front of the file. The frame, triangle and other blocks
    // stay where they were, so their offsets in the header remain right.
    std::copy(headerBytes.begin(), headerBytes.end(), bytes.begin());
    return bytes;
}

std::vector<Input> Md2Inputs() {
    // Every grid cell yields two triangles because the surface closes on itself, so the count is 2
    // * side^2, without the minus one of the OBJ grid: side 5 gives 50.
    const int side = bench::Small() ? 5 : 40; // 3,200 triangles when large
    const int frames = bench::Small() ? 4 : 200;
    std::vector<Input> inputs{{"generated-" + std::to_string(2 * side * side) + "-triangles-" +
                                   std::to_string(frames) + "-frames",
                               WithEmptyGlCommands(WrittenAndReadBack(
                                   "model.md2", AsString(bench::GenerateMd2(side, frames)))),
                               true}};
    for (const char* model : SceneModels) {
        inputs.push_back({std::string(model) + ".md2",
                          WithEmptyGlCommands(bench::ReadFile(
                              ContentDirectory + "/models/monsters/" + model + "/tris.md2"))});
    }
    return inputs;
}

std::vector<Input> PcxInputs() {
    // Unlike the mesh and the model, this input is used straight from the generator without
    // passing through a file.
    const int side = bench::Small() ? 40 : 1024;
    std::vector<Input> inputs{{"generated-" + std::to_string(side) + "x" + std::to_string(side),
                               AsString(bench::GeneratePcx(side)), true}};
    for (const char* model : SceneModels) {
        inputs.push_back(
            {std::string(model) + "-skin.pcx",
             bench::ReadFile(ContentDirectory + "/models/monsters/" + model + "/skin.pcx")});
    }
    return inputs;
}

// ---------------------------------------------------------------------------------------------
// The timing loop shared by every decoder benchmark: one decode and the release of its result per
// iteration. A cold run gives the allocator's free pages back to the system before each one.

using Decode = std::function<void()>;

void Register(const std::string& name, std::size_t bytesPerIteration, double frames, bool cold,
              Decode decode, double peerUlps = -1.0) {
    // The library calls this lambda after Register has returned, and possibly several times while
    // it looks for an iteration count, so everything is captured by value. A reference to a
    // parameter would dangle by then.
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        for (auto _ : state) {
            // The trim runs with the clock stopped, so only its effect on the decode is measured.
            // It has to be repeated in each iteration, because the previous decode left its freed
            // pages with the allocator.
            if (cold) {
                state.PauseTiming();
                bench::ColdAllocator();
                state.ResumeTiming();
            }
            decode();
        }
        // The library divides this total by the elapsed time, so it has to cover all iterations
        // and not just one.
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                static_cast<std::int64_t>(bytesPerIteration));
        state.counters["frames"] = frames;
        // Per iteration, so that the table divides it by the CPU time of the same median.
        state.counters["bytes"] = static_cast<double>(bytesPerIteration);
        // Zero is a real result, meaning exact agreement, so a negative value marks a benchmark
        // that has no difference to report.
        if (peerUlps >= 0.0) {
            state.counters["max_ulps_from_ours"] = peerUlps;
        }
    })->Unit(benchmark::kMillisecond);
}

// ---------------------------------------------------------------------------------------------
// OBJ

// An istream over bytes already in memory, so that tinyobjloader reads them without a copy.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(std::string_view bytes) {
        // setg wants non-const pointers, but this class is only used for reading. The bytes are
        // not copied and have to outlive the buffer.
        char* begin = const_cast<char*>(bytes.data());
        // The whole range is the read area from the start. As underflow is not overridden, the
        // stream reports end of file once the range is used up.
        setg(begin, begin, begin + bytes.size());
    }
};

// One triangle corner with its indices resolved, so that decoders which number or share vertices
// differently can be compared. The order of the fields matches the five floats per corner on our
// side.
struct Corner {
    float x, y, z, u, v;
};

// Resolves tinyobjloader's separate index lists into one corner per triangle vertex, in the order
// it returns them. The caller learns through ok whether the parse succeeded.
std::vector<Corner> TinyObjCorners(const Input& input, bool& ok) {
    MemoryBuffer buffer(input.bytes);
    std::istream stream(&buffer);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning;
    std::string error;
    // No material reader is passed, polygons are split into triangles, and missing vertex colours
    // are not filled in. The timed call in RegisterObj uses the same settings, so what is measured
    // is what was checked.
    ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream, nullptr, true,
                          false);
    std::vector<Corner> corners;
    for (const tinyobj::shape_t& shape : shapes) {
        for (const tinyobj::index_t& index : shape.mesh.indices) {
            // The indices count whole vertices and texture coordinates while the arrays are flat,
            // hence the factors 3 and 2. Each corner needs a texture coordinate, because
            // tinyobjloader marks a missing one with index -1.
            const float* p = &attrib.vertices[3 * static_cast<std::size_t>(index.vertex_index)];
            const float* t = &attrib.texcoords[2 * static_cast<std::size_t>(index.texcoord_index)];
            corners.push_back({p[0], p[1], p[2], t[0], t[1]});
        }
    }
    return corners;
}

std::vector<Corner> AssimpCorners(const aiScene* scene) {
    std::vector<Corner> corners;
    // A null scene skips the loop and gives an empty list. Otherwise meshes, faces and corners are
    // visited in Assimp's order, which has to match the order of our triangles.
    for (unsigned m = 0; scene != nullptr && m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            for (unsigned k = 0; k < mesh->mFaces[f].mNumIndices; ++k) {
                const unsigned i = mesh->mFaces[f].mIndices[k];
                const aiVector3D& p = mesh->mVertices[i];
                // Channel 0 is the first set of texture coordinates. Assimp stores three
                // components for it, and the third is not used.
                const aiVector3D& t = mesh->mTextureCoords[0][i];
                corners.push_back({p.x, p.y, p.z, t.x, t.y});
            }
        }
    }
    return corners;
}

// Peers parse floats with their own routines, which are not always correctly rounded; ours is
// checked bit for bit against stream extraction by the unit tests. Beyond this many units in the
// last place a difference is a wrong number, not a rounding.
constexpr std::uint32_t PeerFloatTolerance = 4;

// Returns the largest difference found, in units in the last place.
std::uint32_t CheckCorners(const std::string& what, const VertexFrame& ours,
                           const std::vector<Corner>& theirs) {
    // Our side is a flat list of five floats per corner. The sizes are compared first, so that the
    // loop below can index both lists by the same corner number.
    if (ours.size() != theirs.size() * 5) {
        Fail("%s: ours has %zu corners, the peer %zu\n", what.c_str(), ours.size() / 5,
             theirs.size());
    }
    std::uint32_t worst = 0;
    for (std::size_t k = 0; k < theirs.size(); ++k) {
        // Corner k starts at float 5 * k, so the u of corner 2 is ours[13].
        const float* o = &ours[k * 5];
        const float t[5] = {theirs[k].x, theirs[k].y, theirs[k].z, theirs[k].u, theirs[k].v};
        for (int c = 0; c < 5; ++c) {
            const std::uint32_t ulps = bench::UlpDistance(o[c], t[c]);
            // Updated before the tolerance test, but a returned value is still at most
            // PeerFloatTolerance, since anything larger ends the run.
            worst = std::max(worst, ulps);
            if (ulps > PeerFloatTolerance) {
                Fail("%s: corner %zu component %d: ours %.9g, the peer %.9g\n", what.c_str(), k, c,
                     static_cast<double>(o[c]), static_cast<double>(t[c]));
            }
        }
    }
    return worst;
}

void RegisterObj() {
    // Static because the registered lambdas keep pointers to the elements and run after this
    // function has returned.
    static const std::vector<Input> inputs = ObjInputs();
    // Shared by the checks and the timed lambdas, which reach it without a capture because it is
    // static. It holds one scene at a time, so every use ends with FreeScene.
    static Assimp::Importer importer;
    for (const Input& input : inputs) {
        const ObjFile ours = ObjFile::Decode(input.bytes);
        // A skipped line could hide missing geometry, so an input counts only if our decoder
        // understood every line of it.
        if (!ours.skipped.empty()) {
            Fail("OBJ %s: our decoder skipped %zu lines\n", input.name.c_str(),
                 ours.skipped.size());
        }
        // Filled in while the arguments of CheckCorners are evaluated, so it can be read only
        // after that call.
        bool ok = false;
        const double tinyUlps = CheckCorners("OBJ " + input.name + " vs tinyobjloader",
                                             ours.vertices, TinyObjCorners(input, ok));
        if (!ok) {
            Fail("OBJ %s: tinyobjloader failed\n", input.name.c_str());
        }
        // The flags are 0, so Assimp runs no post-processing steps that could merge or reorder
        // vertices. Bytes in memory have no file name, so the "obj" hint tells it which format to
        // expect.
        const aiScene* scene =
            importer.ReadFileFromMemory(input.bytes.data(), input.bytes.size(), 0, "obj");
        if (scene == nullptr) {
            Fail("OBJ %s: Assimp failed: %s\n", input.name.c_str(), importer.GetErrorString());
        }
        const double assimpUlps =
            CheckCorners("OBJ " + input.name + " vs Assimp", ours.vertices, AssimpCorners(scene));
        // The scene belongs to the importer and its pointer is dead after this, so the comparison
        // has to come first.
        importer.FreeScene();

        const Input* in = &input;
        const std::size_t size = input.bytes.size();
        // Registers each decoder twice for a large input, warm and then cold with "-cold" in the
        // name. Small inputs get the warm run only.
        for (const bool cold : {false, true}) {
            if (cold && !input.large) {
                continue;
            }
            const std::string prefix = "OBJ/" + input.name + (cold ? "-cold" : "");
            // The decoded file is destroyed when the lambda ends, so its release is part of the
            // time, as it is for the peers below.
            Register(prefix + "/ours", size, 1, cold, [in] {
                ObjFile file = ObjFile::Decode(in->bytes);
                benchmark::DoNotOptimize(file.vertices.data());
            });
            // Only the library's own parse is timed. Unrolling its indices into corners serves the
            // check and would be unfair to count against it.
            Register(
                prefix + "/tinyobjloader", size, 1, cold,
                [in] {
                    MemoryBuffer buffer(in->bytes);
                    std::istream stream(&buffer);
                    tinyobj::attrib_t attrib;
                    std::vector<tinyobj::shape_t> shapes;
                    std::vector<tinyobj::material_t> materials;
                    std::string warning;
                    std::string error;
                    tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream,
                                     nullptr, true, false);
                    benchmark::DoNotOptimize(attrib.vertices.data());
                },
                tinyUlps);
            Register(
                prefix + "/assimp", size, 1, cold,
                [in] {
                    const aiScene* parsed =
                        importer.ReadFileFromMemory(in->bytes.data(), in->bytes.size(), 0, "obj");
                    benchmark::DoNotOptimize(parsed);
                    // Inside the timed part on purpose: without it the release of each scene would
                    // fall into the next iteration's import.
                    importer.FreeScene();
                },
                assimpUlps);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// MD2

// Assimp imports frame 0 only. In the version installed here it keeps the file's (X, Y, Z) where
// we store (Y, X, Z), flips t to 1 - t, and reverses each triangle's corners; the comparison undoes
// exactly that.
void CheckMd2(const Input& input, const Md2File& ours, const aiScene* scene) {
    // Reads the name of frame 0 from the raw bytes, because the decoded model groups its frames by
    // animation and has to be searched by name.
    const Md2Format::FrameHeader first =
        Md2Format::ReadFrameHeader(reinterpret_cast<const std::uint8_t*>(input.bytes.data()) +
                                   Md2Format::ReadHeader(input.bytes)->frameOffset);
    // A name may fill its whole field without a terminating zero, so the search for the end is
    // bounded by the field size.
    const std::string firstName(first.name, strnlen(first.name, Md2Format::FrameNameSize));
    const auto animation = ours.animations.find(std::string(Md2File::AnimationName(firstName)));
    if (animation == ours.animations.end() || scene == nullptr || scene->mNumMeshes != 1) {
        Fail("MD2 %s: frame 0 missing on one side (Assimp: %s)\n", input.name.c_str(),
             scene == nullptr ? "no scene" : std::to_string(scene->mNumMeshes).c_str());
    }
    // The front frame of the group that frame 0 is named after is taken to be frame 0 itself.
    const Md2File::Frame& frame = animation->second.front();
    const aiMesh* mesh = scene->mMeshes[0];
    // Three corners of five floats make 15 floats per triangle.
    if (frame.size() != std::size_t{mesh->mNumFaces} * 15) {
        Fail("MD2 %s: ours has %zu triangles, Assimp %u\n", input.name.c_str(), frame.size() / 15,
             mesh->mNumFaces);
    }
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        for (unsigned k = 0; k < 3; ++k) {
            // Undoes the reversed corner order: our corner 0 is compared with Assimp's corner 2,
            // and corner 1 with itself.
            const unsigned i = mesh->mFaces[f].mIndices[2 - k];
            const aiVector3D& p = mesh->mVertices[i];
            const aiVector3D& t = mesh->mTextureCoords[0][i];
            const float* o = &frame[(std::size_t{f} * 3 + k) * 5];
            // The values have to be exactly equal, without the tolerance that the OBJ check
            // allows. The first two coordinates are compared crosswise, and a t of 0.25 on our
            // side has to be 0.75 on Assimp's.
            if (o[0] != p.y || o[1] != p.x || o[2] != p.z || o[3] != t.x || 1.0f - o[4] != t.y) {
                Fail("MD2 %s: triangle %u corner %u: ours (%g %g %g %g %g), Assimp (%g %g %g %g "
                     "%g)\n",
                     input.name.c_str(), f, k, static_cast<double>(o[0]), static_cast<double>(o[1]),
                     static_cast<double>(o[2]), static_cast<double>(o[3]),
                     static_cast<double>(o[4]), static_cast<double>(p.x), static_cast<double>(p.y),
                     static_cast<double>(p.z), static_cast<double>(t.x), static_cast<double>(t.y));
            }
        }
    }
}

void RegisterMd2() {
    // Static for the same reason as in RegisterObj: the lambdas point into this vector long after
    // the function has returned.
    static const std::vector<Input> inputs = Md2Inputs();
    static Assimp::Importer importer;
    for (const Input& input : inputs) {
        const Md2File ours = Md2File::Decode(input.bytes);
        // Checked before the comparison, so that a decoding error is reported by its own name and
        // not as a missing frame.
        if (ours.error != Md2Error::None) {
            Fail("MD2 %s: %s\n", input.name.c_str(),
                 std::string(ConsoleName(LineOf(ours.error))).c_str());
        }
        const aiScene* scene =
            importer.ReadFileFromMemory(input.bytes.data(), input.bytes.size(), 0, "md2");
        if (scene == nullptr) {
            Fail("MD2 %s: Assimp failed: %s\n", input.name.c_str(), importer.GetErrorString());
        }
        CheckMd2(input, ours, scene);
        importer.FreeScene();

        const Md2Format::Header header = Md2Format::ReadHeader(input.bytes).value();
        const double frames = header.frameCount;
        // Throughput is the vertex data produced: 60 bytes per triangle per frame.
        const std::size_t frameBytes = static_cast<std::size_t>(header.triangleCount) * 60;
        const Input* in = &input;
        for (const bool cold : {false, true}) {
            if (cold && !input.large) {
                continue;
            }
            const std::string prefix = "MD2/" + input.name + (cold ? "-cold" : "");
            // Our decoder expands all frames, so the byte count covers them all: 3,200 triangles
            // in 200 frames give 3,200 * 60 * 200 = 38,400,000 bytes per iteration.
            Register(prefix + "/ours", frameBytes * static_cast<std::size_t>(frames), frames, cold,
                     [in] {
                         Md2File file = Md2File::Decode(in->bytes);
                         benchmark::DoNotOptimize(file.animations.size());
                     });
            // Assimp is credited with one frame, 192,000 bytes for the same model, because it
            // imports no more than that. The rates are therefore comparable per byte produced,
            // while the plain times are not.
            Register(prefix + "/assimp", frameBytes, 1, cold, [in] {
                const aiScene* parsed =
                    importer.ReadFileFromMemory(in->bytes.data(), in->bytes.size(), 0, "md2");
                benchmark::DoNotOptimize(parsed);
                importer.FreeScene();
            });
        }
    }
}

// ---------------------------------------------------------------------------------------------
// PNG

// Compares a peer's top-row-first pixels with ours, which are bottom row first.
void CheckTopDown(const std::string& what, const PngImage& ours, const std::uint8_t* theirs) {
    // The peer's rows have to be packed without padding at our row size. In an image of height 4,
    // its row 0 is compared with our row 3.
    for (std::uint32_t y = 0; y < ours.height; ++y) {
        const std::uint8_t* mine =
            ours.pixels.get() + std::size_t{ours.height - 1 - y} * ours.rowBytes;
        if (std::memcmp(mine, theirs + std::size_t{y} * ours.rowBytes, ours.rowBytes) != 0) {
            Fail("PNG %s: row %u from the top differs\n", what.c_str(), y);
        }
    }
}

std::unique_ptr<std::uint8_t[]> LibPngSimplified(const Input& input, int channels) {
    png_image image{};
    // The simplified API expects a zeroed structure with the version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, input.bytes.data(), input.bytes.size())) {
        Fail("PNG %s: libpng simplified: %s\n", input.name.c_str(), image.message);
    }
    // Has to come after the header is read, which sets the format found in the file, and before
    // the size and stride macros, which depend on the format.
    image.format = channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    // A plain new leaves the pixels uninitialised, where make_unique would first fill them with
    // zeros and add that to the measured time.
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[PNG_IMAGE_SIZE(image)]);
    // A negative stride stores the rows bottom-up, as ours are.
    if (!png_image_finish_read(&image, nullptr, pixels.get(),
                               -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image)), nullptr)) {
        Fail("PNG %s: libpng simplified: %s\n", input.name.c_str(), image.message);
    }
    return pixels;
}

// Returns null if the size query or the decode fails. The context is freed on either path, and the
// rows come out top first.
std::unique_ptr<std::uint8_t[]> Spng(const Input& input, int channels) {
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, input.bytes.data(), input.bytes.size());
    const int format = channels == 3 ? SPNG_FMT_RGB8 : SPNG_FMT_RGBA8;
    std::size_t size = 0;
    std::unique_ptr<std::uint8_t[]> pixels;
    if (spng_decoded_image_size(context, format, &size) == 0) {
        pixels.reset(new std::uint8_t[size]);
        if (spng_decode_image(context, pixels.get(), size, format, 0) != 0) {
            // Drops the partly written pixels, so that the caller can recognise a failure by the
            // null pointer alone.
            pixels.reset();
        }
    }
    spng_ctx_free(context);
    return pixels;
}

void RegisterPng() {
    const int side = bench::Small() ? 64 : 2048;
    // Two parallel lists: channels[n] belongs to inputs[n]. Both are filled completely before the
    // second loop takes pointers, because a push_back may move the elements.
    static std::vector<Input> inputs;
    static std::vector<int> channels;
    for (const int c : {3, 4}) {
        inputs.push_back(
            {std::to_string(side) + "x" + std::to_string(side) + (c == 3 ? "-RGB" : "-RGBA"),
             AsString(bench::GeneratePng(side, c)), true});
        channels.push_back(c);
    }
    for (std::size_t n = 0; n < inputs.size(); ++n) {
        const Input* in = &inputs[n];
        const int c = channels[n];
        const PngImage ours = PngImage::Decode(in->bytes);
        // The peers are told how many channels to deliver, but our decoder gets no such request,
        // so its own count is compared with the one generated.
        if (ours.error != PngError::None || ours.channels != static_cast<std::uint32_t>(c)) {
            Fail("PNG %s: ours failed\n", in->name.c_str());
        }
        const std::size_t imageBytes = ours.rowBytes * ours.height;
        // Both images are stored bottom row first, so a single comparison covers all the pixels.
        // The temporary from LibPngSimplified lives until the condition has been evaluated.
        if (std::memcmp(ours.pixels.get(), LibPngSimplified(*in, c).get(), imageBytes) != 0) {
            Fail("PNG %s: ours and libpng's simplified API differ\n", in->name.c_str());
        }
        const std::unique_ptr<std::uint8_t[]> spng = Spng(*in, c);
        if (!spng) {
            Fail("PNG %s: libspng failed\n", in->name.c_str());
        }
        CheckTopDown(in->name + " vs libspng", ours, spng.get());
        int w = 0, h = 0, n0 = 0;
        // The last argument asks for c channels whatever the file holds, and n0 receives the
        // file's own count, which is not used here.
        stbi_uc* stb =
            stbi_load_from_memory(Bytes(*in), static_cast<int>(in->bytes.size()), &w, &h, &n0, c);
        if (stb == nullptr) {
            Fail("PNG %s: stb_image failed\n", in->name.c_str());
        }
        CheckTopDown(in->name + " vs stb_image", ours, stb);
        stbi_image_free(stb);

        const std::size_t size = in->bytes.size();
        // There is no test for large inputs here, because both generated images are marked large.
        for (const bool cold : {false, true}) {
            const std::string prefix = "PNG/" + in->name + (cold ? "-cold" : "");
            Register(prefix + "/ours", size, 1, cold, [in] {
                PngImage image = PngImage::Decode(in->bytes);
                benchmark::DoNotOptimize(image.pixels.get());
            });
            // The returned pointer is a temporary that dies at the end of the statement, so
            // freeing the pixels is timed along with the decode.
            Register(prefix + "/libpng-simplified", size, 1, cold,
                     [in, c] { benchmark::DoNotOptimize(LibPngSimplified(*in, c).get()); });
            Register(prefix + "/libspng", size, 1, cold,
                     [in, c] { benchmark::DoNotOptimize(Spng(*in, c).get()); });
            // stb_image returns a raw pointer, so the release that the smart pointers do for the
            // other decoders has to be written out.
            Register(prefix + "/stb_image", size, 1, cold, [in, c] {
                int width = 0, height = 0, found = 0;
                stbi_uc* pixels = stbi_load_from_memory(
                    Bytes(*in), static_cast<int>(in->bytes.size()), &width, &height, &found, c);
                benchmark::DoNotOptimize(pixels);
                stbi_image_free(pixels);
            });
        }
    }
}

// ---------------------------------------------------------------------------------------------
// PCX

SDL_Surface* SdlLoad(const Input& input) {
    // The final 1 makes SDL_image close the memory stream itself. The surface belongs to the
    // caller, who has to free it with SDL_FreeSurface.
    return IMG_Load_RW(SDL_RWFromConstMem(input.bytes.data(), static_cast<int>(input.bytes.size())),
                       1);
}

void RegisterPcx() {
    static const std::vector<Input> inputs = PcxInputs();
    for (const Input& input : inputs) {
        const PcxImage ours = PcxImage::Decode(input.bytes);
        SDL_Surface* surface = SdlLoad(input);
        // Both results are tested before the surface is used, since a failed load gives a null
        // pointer.
        if (ours.error != PcxError::None || surface == nullptr) {
            Fail("PCX %s: a decoder failed\n", input.name.c_str());
        }
        const SDL_Palette* palette = surface->format->palette;
        // The loop below treats each byte as a palette index and walks both images by our size, so
        // depth, palette and dimensions all have to match first.
        if (surface->format->BitsPerPixel != 8 || palette == nullptr ||
            static_cast<std::uint32_t>(surface->w) != ours.width ||
            static_cast<std::uint32_t>(surface->h) != ours.height) {
            Fail("PCX %s: SDL_image gave another kind of surface\n", input.name.c_str());
        }
        // SDL keeps indices and a palette; ours resolves them to RGB. Both are top row first.
        for (std::uint32_t y = 0; y < ours.height; ++y) {
            // SDL may pad its rows, so the step from one row to the next is the pitch in bytes and
            // not the width.
            const auto* row =
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
            for (std::uint32_t x = 0; x < ours.width; ++x) {
                const SDL_Color colour = palette->colors[row[x]];
                // Ours has three bytes per pixel and no padding: in an image 24 pixels wide, pixel
                // (2, 1) starts at byte (24 + 2) * 3 = 78.
                const std::uint8_t* mine =
                    ours.pixels.get() + (std::size_t{y} * ours.width + x) * 3;
                if (mine[0] != colour.r || mine[1] != colour.g || mine[2] != colour.b) {
                    Fail("PCX %s: pixel (%u, %u) differs\n", input.name.c_str(), x, y);
                }
            }
        }
        // The palette goes away with the surface, so this can happen only after the last pixel has
        // been compared.
        SDL_FreeSurface(surface);

        const Input* in = &input;
        const std::size_t size = input.bytes.size();
        for (const bool cold : {false, true}) {
            if (cold && !input.large) {
                continue;
            }
            const std::string prefix = "PCX/" + input.name + (cold ? "-cold" : "");
            // Both decoders are rated by the size of the encoded file, so their throughput can be
            // compared although their results differ in size.
            Register(prefix + "/ours", size, 1, cold, [in] {
                PcxImage image = PcxImage::Decode(in->bytes);
                benchmark::DoNotOptimize(image.pixels.get());
            });
            Register(prefix + "/SDL_image", size, 1, cold, [in] {
                SDL_Surface* loaded = SdlLoad(*in);
                benchmark::DoNotOptimize(loaded);
                SDL_FreeSurface(loaded);
            });
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // The decoders run on the main thread with its ordinary stack, hence the false. Each function
    // checks its format when it registers it, so a disagreement in any of the four ends the
    // process before anything is timed.
    return bench::RunBenchmarks(argc, argv, false, [] {
        RegisterObj();
        RegisterMd2();
        RegisterPng();
        RegisterPcx();
    });
}
