#pragma once
// Shared pieces of the benchmark binaries: the deterministic inputs they generate, the --small
// switch of the smoke run, the guard that stops a run whose implementations disagree, the cold
// allocator step, and a main that runs every benchmark on a thread with a large stack.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// True when the binary was started with --small: every generated input shrinks so that one pass
// of every benchmark takes a moment (the smoke run under ctest).
bool Small();

// Parses and removes --small, hands the rest to Google Benchmark, then registers (generating the
// inputs and checking the implementations against each other) and runs every benchmark, on a
// thread with a 256 MiB stack when bigStack is set (the path search recurses once per node).
int RunBenchmarks(int argc, char** argv, bool bigStack, const std::function<void()>& registerAll);

// Prints the message and ends the process with exit code 1: a benchmark whose result differs
// from its peer's is not worth a figure.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Returns every free page the allocator holds to the system, so that the next large allocation
// starts from fresh memory (page faults and zeroing by the kernel): the cost a loader pays at
// start-up, which a warm benchmark loop hides.
void ColdAllocator();

// Distance between two floats in units in the last place (0 when bit-identical).
std::uint32_t UlpDistance(float a, float b);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
// A directory of this process under the system's temp directory, removed at exit.
const std::string& TempDirectory();

// xorshift32: the same numbers on every run and every machine.
class Random {
public:
    explicit Random(std::uint32_t seed) : state(seed != 0 ? seed : 1) {}
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

private:
    std::uint32_t state;
};

// A wavy height field of side x side vertices as OBJ text: "v", "vt" and "vn" lines with six
// decimals, as exporters write them, and 2 (side - 1)^2 triangles with a/b/c corners.
std::string GenerateObjMesh(int side);
// An animated MD2 model: a closed surface of about 2 side^2 triangles and `frames` frames in
// groups named like a character's ("stand01", "run01", ...), with a 256x256 skin name.
std::vector<std::uint8_t> GenerateMd2(int side, int frames);
// A side x side PNG of 3 (RGB) or 4 (RGBA) channels: gradients, bands and shapes with a little
// noise, so that it compresses like a real texture. Default zlib level and filters.
std::vector<std::uint8_t> GeneratePng(int side, int channels);
// A side x side 8-bit PCX with a 256-colour palette: blocks and bands broken by noise, so that
// runs are of every length.
std::vector<std::uint8_t> GeneratePcx(int side);

} // namespace bench
