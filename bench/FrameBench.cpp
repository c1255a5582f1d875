// The real scene's frame against a bare-GL floor, the start-up to the first presented frame against
// its floor, and what loading leaves behind (GPU buffer memory per model, nothing decoded left on
// the CPU). Runs inside a virtual display (tests/support/with-xvfb.sh) with the scene's Content/
// beside the binary, as the program has it.

#include "BareGl.h"
#include "BenchSupport.h"

#include "assets/Md2File.h"
#include "assets/Md2Format.h"
#include "assets/Model.h"
#include "assets/ObjFile.h"
#include "assets/PcxImage.h"
#include "assets/PngImage.h"
#include "assets/Texture.h"
#include "camera/Camera.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/FrameLoop.h"
#include "render/Renderer.h"
#include "render/SceneTarget.h"
#include "render/Shader.h"
#include "world/Renderable.h"

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <glm/gtc/type_ptr.hpp>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// ---------------------------------------------------------------------------------------------
// Every C++ allocation of this process goes through here. While a thread counts, each allocation
// is put down to the engine or to the GL driver, by whether the driver's libraries (llvmpipe and
// the LLVM it compiles shader variants with) are on the call stack: a variant compiled during a
// frame is the driver's business, an allocation by the engine is a fault.

namespace {
thread_local bool countAllocations = false;
std::atomic<std::uint64_t> engineAllocations{0};
std::atomic<std::uint64_t> driverAllocations{0};

bool InDriver(void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return false;
    }
    return std::strstr(info.dli_fname, "_dri.so") != nullptr ||
           std::strstr(info.dli_fname, "libLLVM") != nullptr ||
           std::strstr(info.dli_fname, "libGLX") != nullptr;
}

void Count() {
    if (!countAllocations) {
        return;
    }
    countAllocations = false; // what backtrace and dladdr allocate is not counted
    void* stack[48];
    const int depth = backtrace(stack, 48);
    bool driver = false;
    for (int i = 0; i < depth && !driver; ++i) {
        driver = InDriver(stack[i]);
    }
    (driver ? driverAllocations : engineAllocations).fetch_add(1, std::memory_order_relaxed);
    countAllocations = true;
}

void* Allocate(std::size_t size) {
    Count();
    return std::malloc(size != 0 ? size : 1);
}
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    Count();
    const auto align = static_cast<std::size_t>(alignment);
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}
} // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using bench::Fail;

// The player's animation runs as it would at 60 frames per second.
constexpr float FrameTime = 1.0f / 60.0f;

// The program's start-up, once per process: window, context, renderer, level.
void Scene() {
    static const bool loaded = [] {
        if (!StartUp()) {
            Fail("no OpenGL 3.3 core window: run inside tests/support/with-xvfb.sh\n");
        }
        return true;
    }();
    (void)loaded;
}

// The buffer the program draws for a renderable at frame `frame` of its current animation, as
// the model's own frame choice picks it.
GLuint FrameBuffer(const Renderable& renderable, std::uint32_t frame) {
    Model& model = *renderable.model;
    model.BindFrame(renderable.currentAnimation, frame);
    glBindVertexArray(0);
    return model.currentVbo;
}

// The floor over the engine's own GL objects: its offscreen target, its two programs, its quad
// and the very frame buffers and textures the scene shows.
const bench::FloorScene& Floor() {
    static const bench::FloorScene floor = [] {
        Scene();
        Engine& engine = *EngineHolder::Instance().engine;
        const Renderer& renderer = *engine.display.renderer;
        bench::FloorScene scene;
        scene.window = renderer.window;
        scene.framebuffer = renderer.target->framebuffer;
        scene.colourTexture = renderer.target->colourTexture;
        scene.sceneProgram = renderer.target->sceneShader->program;
        scene.pvLocation = renderer.target->sceneShader->pvLocation;
        scene.modelMatLocation = renderer.target->sceneShader->modelMatLocation;
        scene.screenProgram = renderer.screenShader->program;
        scene.quadVao = renderer.quadVao;
        const Camera& camera = *engine.level.camera;
        const glm::mat4 pv = camera.projection * camera.view;
        std::memcpy(scene.pv, glm::value_ptr(pv), sizeof scene.pv);
        for (const Renderable* renderable : engine.level.renderables) {
            bench::FloorDraw draw;
            draw.vao = bench::FloorVertexArray(FrameBuffer(*renderable, renderable->currentFrame));
            draw.texture =
                renderable->model->texture != nullptr ? renderable->model->texture->id : 0;
            draw.vertexCount = renderable->model->vertexCount;
            const glm::mat4 model = renderable->GetModelMatrix();
            std::memcpy(draw.modelMatrix, glm::value_ptr(model), sizeof draw.modelMatrix);
            scene.draws.push_back(draw);
        }
        return scene;
    }();
    return floor;
}

void FrameOurs(benchmark::State& state) {
    Scene();
    for (int warmUp = 0; warmUp < 3; ++warmUp) {
        RunFrame(FrameTime);
    }
    const std::uint64_t engineBefore = engineAllocations.load();
    const std::uint64_t driverBefore = driverAllocations.load();
    countAllocations = true;
    for (auto _ : state) {
        RunFrame(FrameTime);
    }
    countAllocations = false;
    const std::uint64_t made = engineAllocations.load() - engineBefore;
    state.counters["heap_allocations"] = static_cast<double>(made);
    state.counters["driver_heap_allocations"] =
        static_cast<double>(driverAllocations.load() - driverBefore);
    if (made != 0) {
        Fail("the steady-state frame made %llu heap allocations in %lld frames\n",
             static_cast<unsigned long long>(made), static_cast<long long>(state.iterations()));
    }
}

void FrameFloor(benchmark::State& state) {
    const bench::FloorScene& floor = Floor();
    bench::DrawFloorFrame(floor);
    for (auto _ : state) {
        bench::DrawFloorFrame(floor);
    }
}

// ---------------------------------------------------------------------------------------------
// What loading leaves: GPU buffer memory per model against frames x triangles x 60 bytes, and no
// decoded data on the CPU.

std::uint64_t Expected(const std::string& assetPath) {
    const std::string bytes =
        bench::ReadFile(EngineHolder::Instance().engine->content.FullPath(assetPath));
    if (assetPath.ends_with(".obj")) {
        return ObjFile::Decode(bytes).vertices.size() / 15 * 60;
    }
    const std::optional<Md2Format::Header> header = Md2Format::ReadHeader(bytes);
    if (!header) {
        Fail("%s: shorter than an MD2 header\n", assetPath.c_str());
    }
    return static_cast<std::uint64_t>(header->triangleCount) *
           static_cast<std::uint64_t>(header->frameCount) * 60;
}

void Memory(benchmark::State& state, const Model* model) {
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    std::uint64_t gpuBytes = 0;
    std::uint64_t buffers = 0;
    for (const auto& [name, frames] : model->animations) {
        for (const GLuint buffer : frames) {
            GLint size = 0;
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
            gpuBytes += static_cast<std::uint64_t>(size);
            ++buffers;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
    std::uint64_t pendingFloats = 0;
    for (const auto& [name, frames] : model->pendingFrames) {
        for (const Model::Frame& frame : frames) {
            pendingFloats += frame.size() + 1; // an empty staged frame still counts
        }
    }
    const std::uint64_t expected = Expected(model->path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(gpuBytes);
    }
    state.counters["gpu_bytes"] = static_cast<double>(gpuBytes);
    state.counters["expected_bytes"] = static_cast<double>(expected);
    state.counters["buffers"] = static_cast<double>(buffers);
    state.counters["pending_frames_left"] = static_cast<double>(pendingFloats);
    state.counters["texture_pixels_left"] =
        model->texture != nullptr && model->texture->pixels != nullptr ? 1.0 : 0.0;
    if (gpuBytes != expected || pendingFloats != 0 ||
        (model->texture != nullptr && model->texture->pixels != nullptr)) {
        Fail("%s: %llu bytes on the GPU for %llu expected, %llu staged floats and %s pixels left\n",
             model->path.c_str(), static_cast<unsigned long long>(gpuBytes),
             static_cast<unsigned long long>(expected),
             static_cast<unsigned long long>(pendingFloats),
             model->texture != nullptr && model->texture->pixels != nullptr ? "some" : "no");
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up: a fresh process per sample (bench_startup_probe beside this binary), launched at a
// known time; it reports the clock at each step of its start-up.

std::string ProbePath() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        Fail("cannot find this executable's path\n");
    }
    std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "bench_startup_probe";
}

std::uint64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

std::string Floats(const float* values, int count) {
    std::string text;
    char number[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(number, sizeof number, "%s%.9g", i == 0 ? "" : ",",
                      static_cast<double>(values[i]));
        text += number;
    }
    return text;
}

// The bytes the engine uploads, decoded again here by its own decoders (the engine keeps none of
// them), laid out in one memory file that every floor probe maps: frames in upload order, then
// the texture's pixels as they lie. The probe gets the file descriptor and, per renderable,
// "model=<bytes per frame>,<frames>,<frame drawn>,<frames offset>,<texture width>,<height>,
// <channels>,<pixels offset>,<16 floats of the model matrix>" and "file=<asset path>" for its model
// and its texture, and the PV matrix.
std::vector<std::string> FloorManifest() {
    Scene();
    const Engine& engine = *EngineHolder::Instance().engine;
    const bench::FloorScene& floor = Floor();
    const int data = memfd_create("dont-crash-floor", 0); // inherited by the probes
    if (data < 0) {
        Fail("memfd_create failed\n");
    }
    std::uint64_t offset = 0;
    const auto put = [&](const void* bytes, std::size_t size) {
        const std::uint64_t at = offset;
        if (size != 0 && write(data, bytes, size) != static_cast<ssize_t>(size)) {
            Fail("cannot write the floor's data\n");
        }
        offset += size;
        return at;
    };
    std::vector<std::string> items{"data=" + std::to_string(data), "pv=" + Floats(floor.pv, 16)};
    for (std::size_t i = 0; i < engine.level.renderables.size(); ++i) {
        const Renderable& renderable = *engine.level.renderables[i];
        const Model& model = *renderable.model;
        const std::string bytes = bench::ReadFile(engine.content.FullPath(model.path));
        std::vector<VertexFrame> frames;
        if (model.path.ends_with(".obj")) {
            frames.push_back(ObjFile::Decode(bytes).vertices);
        } else {
            for (auto& [name, animation] : Md2File::Decode(bytes).animations) {
                for (VertexFrame& frame : animation) {
                    frames.push_back(std::move(frame));
                }
            }
        }
        // Which of the uploaded frames the first frame draws: frame 0 of the current animation.
        std::size_t drawn = 0;
        std::size_t index = 0;
        const GLuint drawnBuffer = FrameBuffer(renderable, 0);
        for (const auto& [name, buffers] : model.animations) {
            for (const GLuint buffer : buffers) {
                drawn = buffer == drawnBuffer ? index : drawn;
                ++index;
            }
        }
        const std::uint64_t framesAt = offset;
        for (const VertexFrame& frame : frames) {
            put(frame.data(), frame.size() * sizeof(float));
        }
        const Texture& texture = *model.texture;
        const std::string pixelBytes = bench::ReadFile(engine.content.FullPath(texture.path));
        std::uint64_t pixelsAt = 0;
        int channels = 3;
        if (texture.path.ends_with(".png")) {
            const PngImage image = PngImage::Decode(pixelBytes);
            channels = static_cast<int>(image.channels);
            pixelsAt = put(image.pixels.get(), image.rowBytes * image.height);
        } else {
            const PcxImage image = PcxImage::Decode(pixelBytes);
            pixelsAt = put(image.pixels.get(), std::size_t{image.width} * image.height * 3);
        }
        char head[256];
        std::snprintf(head, sizeof head, "model=%lld,%zu,%zu,%llu,%u,%u,%d,%llu,",
                      static_cast<long long>(model.vertexCount) * 20, frames.size(), drawn,
                      static_cast<unsigned long long>(framesAt), texture.width, texture.height,
                      channels, static_cast<unsigned long long>(pixelsAt));
        items.push_back(head + Floats(floor.draws[i].modelMatrix, 16));
        // The files the engine read for it, which the floor reads too.
        items.push_back("file=" + model.path);
        items.push_back("file=" + texture.path);
    }
    return items;
}

std::map<std::string, double> RunProbe(const std::string& mode,
                                       const std::vector<std::string>& manifest) {
    int channel[2];
    if (pipe(channel) != 0) {
        Fail("pipe failed\n");
    }
    const std::string probe = ProbePath();
    const std::string fd = std::to_string(channel[1]);
    std::vector<std::string> arguments{probe, fd, mode};
    arguments.insert(arguments.end(), manifest.begin(), manifest.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    // The engine prints its shader logs; they are not part of the figure.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::uint64_t launched = NowNs();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, probe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (spawned != 0) {
        Fail("cannot start %s\n", probe.c_str());
    }
    std::string report;
    char chunk[512];
    ssize_t got = 0;
    while ((got = read(channel[0], chunk, sizeof chunk)) > 0) {
        report.append(chunk, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail("the start-up probe (%s) failed: %s\n", mode.c_str(), report.c_str());
    }

    std::map<std::string, double> values;
    std::istringstream fields(report);
    std::string field;
    while (fields >> field) {
        const std::size_t equals = field.find('=');
        if (equals != std::string::npos) {
            values[field.substr(0, equals)] = std::stod(field.substr(equals + 1));
        }
    }
    for (const char* key : {"main", "init", "window", "open_end", "build_start", "build_end",
                            "read", "upload", "frame_end", "page_faults"}) {
        if (values.count(key) == 0) {
            Fail("the start-up probe (%s) did not report %s: %s\n", mode.c_str(), key,
                 report.c_str());
        }
    }
    // Milliseconds per phase, from the launch.
    const auto ms = [](double ns) { return ns / 1e6; };
    const double build = values["build_end"] - values["build_start"];
    // The floor maps the engine's decoded bytes before it starts its own work; that stands in for
    // the decoding it skips and is not part of its time.
    const double prepare = values["prepare"];
    return {
        {"total", ms(values["frame_end"] - static_cast<double>(launched) - prepare)},
        {"exec_to_main", ms(values["main"] - static_cast<double>(launched))},
        {"window_context", ms(values["init"] + values["window"])},
        {"gl_setup_shaders",
         ms(values["open_end"] - values["main"] - prepare - values["init"] - values["window"])},
        {"file_reading", ms(values["read"])},
        {"decoding", ms(build - values["read"] - values["upload"])},
        {"upload", ms(values["upload"])},
        {"first_frame", ms(values["frame_end"] - values["build_end"])},
        {"pages_touched", values["page_faults"]},
    };
}

void Startup(benchmark::State& state, const std::string& mode) {
    static const std::vector<std::string> manifest = FloorManifest();
    std::map<std::string, double> sums;
    for (auto _ : state) {
        const std::map<std::string, double> phases = RunProbe(mode, manifest);
        state.SetIterationTime(phases.at("total") / 1000.0);
        for (const auto& [name, value] : phases) {
            sums[name] += value;
        }
    }
    for (const auto& [name, sum] : sums) {
        if (name != "total") {
            state.counters[name == "pages_touched" ? name : name + "_ms"] =
                benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
        }
    }
}

void RegisterAll() {
    Scene();
    // A frame's wall clock on llvmpipe varies by 10 to 15 % from one to the next (its raster
    // threads share the two cores with everything else), so each repetition averages at least a
    // second of frames.
    for (auto* frame : {benchmark::RegisterBenchmark("Frame/scene/ours", FrameOurs),
                        benchmark::RegisterBenchmark("Frame/scene/bare-GL floor", FrameFloor)}) {
        frame->UseRealTime()->Unit(benchmark::kMillisecond);
        if (!bench::Small()) {
            frame->MinTime(1.0);
        }
    }
    for (const char* mode : {"ours", "bare-GL floor"}) {
        const std::string probeMode = std::strcmp(mode, "ours") == 0 ? "engine" : "floor";
        benchmark::RegisterBenchmark(
            (std::string("Startup/first-presented-frame/") + mode).c_str(),
            [probeMode](benchmark::State& state) { Startup(state, probeMode); })
            ->UseManualTime()
            ->Iterations(bench::Small() ? 1 : 3)
            ->Unit(benchmark::kMillisecond);
    }
    for (const Model* model : EngineHolder::Instance().engine->modelCache.models) {
        benchmark::RegisterBenchmark(("Memory/" + model->path + "/ours").c_str(),
                                     [model](benchmark::State& state) { Memory(state, model); })
            ->Iterations(1)
            ->Repetitions(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, false, RegisterAll);
}
