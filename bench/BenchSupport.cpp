/*
 * Builds repeatable OBJ, MD2, PNG and PCX inputs and runs the benchmarks that consume them.
 * RunBenchmarks takes --small out of the arguments and sets the flag behind Small before it calls
 * registerAll, so inputs whose size depends on Small have to be generated inside that callback.
 * Each generator seeds its own Random with a fixed number, so its bytes do not depend on which
 * generators ran before it. File, PNG encoding and thread start errors end in Fail, which does not
 * return, so callers need no error path for them.
 */
#include "BenchSupport.h"

#include "contentgen/Image.h"
#include "contentgen/Md2Writer.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <pthread.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace bench {

namespace {

// Written while RunBenchmarks parses the arguments, before a benchmark thread exists, and only
// read after that, so it needs no lock.
bool small = false;

struct TempDirectoryHolder {
    std::string path;
    TempDirectoryHolder() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and holds the real name afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "dont-crash-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("could not create a temporary directory at %s\n", pattern.c_str());
        }
        path = pattern;
    }
    ~TempDirectoryHolder() {
        // The error code overload does not report failures by throwing, which matters because an
        // exception leaving a destructor ends the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Has the signature of a pthread start routine, so that RunBenchmarks can call it directly or hand
// it to a thread. Registration runs here too, so the checks made inside registerAll get the same
// stack as the benchmarks.
void* RegisterAndRun(void* registerAll) {
    (*static_cast<const std::function<void()>*>(registerAll))();
    benchmark::RunSpecifiedBenchmarks();
    return nullptr;
}

// The format attribute sits on a separate declaration because GCC does not accept it in this
// position on a definition. It makes the compiler check the arguments from the third on against
// the format.
void AppendFormatted(std::string& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void AppendFormatted(std::string& out, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, or a negative number on error.
    // The clamp turns an error into an empty append and a longer line into its first 255
    // characters, so nothing beyond the buffer is read.
    out.append(line, static_cast<std::size_t>(std::clamp(length, 0, 255)));
}

} // namespace

bool Small() {
    return small;
}

int RunBenchmarks(int argc, char** argv, bool bigStack, const std::function<void()>& registerAll) {
    // Compacts argv in place: kept is the next free slot and starts at 1 to preserve the program
    // name. With "prog --small --x", the --x moves from slot 2 to slot 1 and argc becomes 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0) {
            small = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Initialize consumes the flags Google Benchmark knows, so whatever is left after it is
    // unknown and stops the run with exit code 1 before any input is generated.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The cast only fits the void* parameter of a thread routine; RegisterAndRun turns it back
    // into a pointer to const. The pointer stays valid because this function joins the thread
    // before it returns.
    void* argument = const_cast<std::function<void()>*>(&registerAll);
    if (!bigStack) {
        RegisterAndRun(argument);
    } else {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // A thread's stack size is fixed when it is created, so it has to be set in the attributes
        // beforehand: 256 << 20 is 268,435,456 bytes.
        pthread_attr_setstacksize(&attributes, std::size_t{256} << 20);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, RegisterAndRun, argument) != 0) {
            Fail("could not start the benchmark thread\n");
        }
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
    }
    benchmark::Shutdown();
    return 0;
}

void Fail(const char* format, ...) {
    // Flushes the figures printed so far, so that they come before the message when both streams
    // go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "benchmark guard: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
    // Ends the process at once, without running static destructors or atexit handlers, so this can
    // be called from the benchmark thread while other state is still in use. The streams are
    // flushed by hand above because _Exit need not do it.
    std::_Exit(1);
}

void ColdAllocator() {
    malloc_trim(0);
}

std::uint32_t UlpDistance(float a, float b) {
    if (a == b) {
        return 0; // also +0 and -0
    }
    if (std::isnan(a) || std::isnan(b)) {
        // Larger than the distance between any two numbers, so a NaN on either side exceeds every
        // smaller tolerance.
        return UINT32_MAX;
    }
    // Map the sign-magnitude bit patterns onto one monotonic line.
    const auto line = [](float f) {
        const auto bits = std::bit_cast<std::int32_t>(f);
        // Negative floats have bit patterns that grow as the value falls, so they are mirrored
        // below zero. The smallest negative float has the pattern INT32_MIN + 1 and maps to -1,
        // the smallest positive one maps to 1, and their distance is 2. The arithmetic is 64-bit
        // because the difference can exceed the range of int32_t.
        return bits < 0 ? std::int64_t{INT32_MIN} - bits : std::int64_t{bits};
    };
    const std::int64_t distance = line(a) - line(b);
    return static_cast<std::uint32_t>(std::min<std::int64_t>(std::abs(distance), UINT32_MAX));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail("cannot read %s\n", path.c_str());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        Fail("cannot write %s\n", path.c_str());
    }
}

const std::string& TempDirectory() {
    // Created on the first call and shared by all later ones; the holder's destructor removes the
    // directory when the process exits normally.
    static const TempDirectoryHolder holder;
    return holder.path;
}

std::string GenerateObjMesh(int side) {
    Random random(0x0b1ec7);
    const float step = 0.25f;
    // Centres the grid on the origin: with side 401 it is 400 * 0.25 * 0.5 = 50, so x and z run
    // from -50 to 50. The side has to be at least 2, because the texture coordinates below divide
    // by side - 1.
    const float half = static_cast<float>(side - 1) * step * 0.5f;
    const auto height = [&](int i, int j) {
        const float x = static_cast<float>(i) * step - half;
        const float z = static_cast<float>(j) * step - half;
        return 2.0f * std::sin(x * 0.3f) * std::cos(z * 0.2f) + 0.5f * std::sin(x * z * 0.01f);
    };
    std::string text = "# benchmark mesh\no grid\n";
    // An estimate per grid vertex, covering its three attribute lines and about two faces, which
    // spares the string most of its regrowth.
    text.reserve(static_cast<std::size_t>(side) * side * 190);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const float noise = (random.Unit() - 0.5f) * 0.02f;
            AppendFormatted(text, "v %.6f %.6f %.6f\n", static_cast<float>(i) * step - half,
                            height(i, j) + noise, static_cast<float>(j) * step - half);
        }
    }
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            AppendFormatted(text, "vt %.6f %.6f\n", static_cast<float>(i) / (side - 1),
                            static_cast<float>(j) / (side - 1));
        }
    }
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // The slope comes from the neighbours on both sides, two steps apart, which is why the
            // upward part of the normal is 2 * step. The indices are clamped at the border, and
            // the noise added to the vertices is left out.
            const float dx = height(std::min(i + 1, side - 1), j) - height(std::max(i - 1, 0), j);
            const float dz = height(i, std::min(j + 1, side - 1)) - height(i, std::max(j - 1, 0));
            const float length = std::sqrt(dx * dx + dz * dz + 4.0f * step * step);
            AppendFormatted(text, "vn %.4f %.4f %.4f\n", -dx / length, 2.0f * step / length,
                            -dz / length);
        }
    }
    text += "s off\n";
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            // Vertices, texture coordinates and normals were written in the same order, so one
            // number serves for all three. With side 12 the first cell has a = 1, b = 2, c = 13
            // and d = 14. The corner order a, c, b makes the face point up, like the normals.
            const int a = j * side + i + 1; // 1-based
            const int b = a + 1;
            const int c = a + side;
            const int d = c + 1;
            AppendFormatted(text, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, b, b, b);
            AppendFormatted(text, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", b, b, b, c, c, c, d, d, d);
        }
    }
    return text;
}

std::vector<std::uint8_t> GenerateMd2(int side, int frames) {
    using contentgen::Vec3;
    contentgen::Md2Content content;
    content.skinName = "models/bench/skin.pcx";
    content.skinWidth = 256;
    content.skinHeight = 256;
    // A torus of side x side vertices: every vertex is shared by six triangles, as on a
    // character's skin.
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // Spreads the coordinates over texels 0 to 255 of the skin in whole numbers: with side
            // 5, column 2 gets 2 * 255 / 4 = 127. The side has to be at least 2.
            content.texCoords.push_back({static_cast<std::int16_t>(i * 255 / (side - 1)),
                                         static_cast<std::int16_t>(j * 255 / (side - 1))});
        }
    }
    const auto at = [side](int i, int j) {
        // Wraps past the last row and column, which closes the surface: with side 5, at(5, 4) is
        // 20, the same vertex as at(0, 4). The index has to fit 16 bits, so side can be at most
        // 256.
        return static_cast<std::uint16_t>((j % side) * side + (i % side));
    };
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const std::uint16_t a = at(i, j), b = at(i + 1, j), c = at(i, j + 1),
                                d = at(i + 1, j + 1);
            content.triangles.push_back({{a, c, b}, {a, c, b}});
            content.triangles.push_back({{b, c, d}, {b, c, d}});
        }
    }
    const char* const groups[] = {"stand", "run", "attack", "pain", "death", "walk"};
    Random random(0x3d2);
    for (int f = 0; f < frames; ++f) {
        contentgen::Md2Frame frame;
        char name[16];
        // Twenty frames to a group, numbered from 1: frame 25 becomes "run06". After the six
        // groups, at frame 120, the names start over with "stand01".
        std::snprintf(name, sizeof name, "%s%02d", groups[(f / 20) % 6], f % 20 + 1);
        frame.name = name;
        const float phase = static_cast<float>(f) * 0.15f;
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                const float u = 6.2831853f * static_cast<float>(i) / side;
                const float v = 6.2831853f * static_cast<float>(j) / side;
                // The phase shifts the bulge around the tube from frame to frame, and the random
                // part gives each vertex its own offset, so the frames are not copies of each
                // other.
                const float ring = 20.0f + 6.0f * std::cos(v + phase) + random.Unit() * 0.3f;
                frame.positions.push_back(
                    Vec3{ring * std::cos(u), ring * std::sin(u), 8.0f * std::sin(v) + 30.0f});
            }
        }
        content.frames.push_back(std::move(frame));
    }
    return contentgen::EncodeMd2(content);
}

std::vector<std::uint8_t> GeneratePng(int side, int channels) {
    Random random(channels == 3 ? 0x9e3779b9u : 0x85ebca6bu);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * channels);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * side + x) * channels;
            const float fx = static_cast<float>(x) / side;
            const float fy = static_cast<float>(y) / side;
            const bool tile = ((x / 64) + (y / 64)) % 2 == 0;
            const float band = 0.5f + 0.5f * std::sin(fx * 40.0f + fy * 13.0f);
            const float dx = fx - 0.5f;
            const float dy = fy - 0.5f;
            const bool disc = dx * dx + dy * dy < 0.09f;
            // One value from -4 to 4 is shared by all channels of a pixel. The clamp in the lambda
            // below keeps the sum within a byte instead of letting it wrap.
            const int noise = static_cast<int>(random.Next() % 9) - 4;
            const auto channel = [noise](float value) {
                return static_cast<std::uint8_t>(
                    std::clamp(static_cast<int>(value) + noise, 0, 255));
            };
            p[0] = channel(disc ? 220.0f : 255.0f * fx * (tile ? 1.0f : 0.6f));
            p[1] = channel(120.0f * band + (tile ? 60.0f : 0.0f));
            p[2] = channel(disc ? 40.0f : 255.0f * fy);
            if (channels == 4) {
                p[3] = channel(disc ? 255.0f : 128.0f + 100.0f * band);
            }
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. The second call encodes into a
    // buffer of that size and sets size to the bytes written, to which the vector is then cut.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        Fail("could not size the generated PNG: %s\n", image.message);
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) {
        Fail("could not encode the generated PNG: %s\n", image.message);
    }
    bytes.resize(size);
    return bytes;
}

std::vector<std::uint8_t> GeneratePcx(int side) {
    contentgen::IndexedImage image(side, side);
    for (int i = 0; i < 256; ++i) {
        image.palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                            static_cast<std::uint8_t>((i * 7) & 255)};
    }
    Random random(0x5c5);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Blocks of 24 by 16 pixels share one index: pixel (30, 20) gets (1 * 37 + 1 * 11) %
            // 200 = 48. The base is at most 199 and the noise at most 55, so the sum of 254 still
            // fits a byte.
            int index = ((x / 24) * 37 + (y / 16) * 11) % 200;
            if (random.Unit() < 0.15f) {
                index += static_cast<int>(random.Next() % 56); // noise breaks the runs
            }
            image.At(x, y) = static_cast<std::uint8_t>(index);
        }
    }
    return contentgen::EncodePcx(image);
}

} // namespace bench
