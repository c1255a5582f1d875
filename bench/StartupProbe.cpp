// Launched by the start-up benchmark, once per sample. Mode "engine" runs the program's start-up
// (its own StartUp) and its first frame (its own RunFrame), up to the first presented frame; mode
// "floor" does only what any program showing the same first frame must do: create the window and
// context, read the same files, build the same two programs, upload the same bytes into the same
// kinds of GL objects, and draw the two passes once. Either way it writes the clock readings of its
// steps (CLOCK_MONOTONIC nanoseconds, "name=value" separated by spaces) to the file descriptor
// given as its first argument and exits.
//
// Nothing is added to the engine for this: the system calls FileBytes reads with and the window
// calls are wrapped at link time (--wrap), and its GL upload calls through the loaded entry points,
// to tell window creation, reading and upload apart from the rest. The floor reads and finds its
// files with the engine's own FileBytes and ExecutablePath.

#include "BareGl.h"

#include "core/ContentPaths.h"
#include "core/Display.h"
#include "core/FileBytes.h"
#include "core/FrameLoop.h"
#include "render/Renderer.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::uint64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

// Time spent inside wrapped calls, by kind. The engine reads the scene's files on a second thread
// while its window opens, so the reading adds up from either thread.
std::atomic<std::uint64_t> readNs{0};
std::atomic<std::uint64_t> uploadNs{0};
std::atomic<std::uint64_t> windowNs{0};

class Stopwatch {
public:
    explicit Stopwatch(std::atomic<std::uint64_t>& total) : total(total), start(Now()) {}
    ~Stopwatch() { total += Now() - start; }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    std::atomic<std::uint64_t>& total;
    std::uint64_t start;
};

} // namespace

// The calls through which FileBytes reads every file.
extern "C" {
int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int descriptor, void* out, std::size_t count);
int __real_fstat(int descriptor, struct stat* status);
int __real_close(int descriptor);

int __wrap_open(const char* path, int flags, ...) {
    Stopwatch watch(readNs);
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    return __real_open(path, flags, mode);
}
ssize_t __wrap_read(int descriptor, void* out, std::size_t count) {
    Stopwatch watch(readNs);
    return __real_read(descriptor, out, count);
}
int __wrap_fstat(int descriptor, struct stat* status) {
    Stopwatch watch(readNs);
    return __real_fstat(descriptor, status);
}
int __wrap_close(int descriptor) {
    Stopwatch watch(readNs);
    return __real_close(descriptor);
}

GLFWwindow* __real_glfwCreateWindow(int width, int height, const char* title, GLFWmonitor* monitor,
                                    GLFWwindow* share);
void __real_glfwMakeContextCurrent(GLFWwindow* window);

GLFWwindow* __wrap_glfwCreateWindow(int width, int height, const char* title, GLFWmonitor* monitor,
                                    GLFWwindow* share) {
    Stopwatch watch(windowNs);
    return __real_glfwCreateWindow(width, height, title, monitor, share);
}
void __wrap_glfwMakeContextCurrent(GLFWwindow* window) {
    Stopwatch watch(windowNs);
    __real_glfwMakeContextCurrent(window);
}
}

namespace {

// The GL calls that move the loaded data into GL, timed through the entry points glad loaded.
PFNGLBUFFERDATAPROC realBufferData = nullptr;
PFNGLTEXIMAGE2DPROC realTexImage2D = nullptr;
PFNGLGENERATEMIPMAPPROC realGenerateMipmap = nullptr;
PFNGLGENBUFFERSPROC realGenBuffers = nullptr;
PFNGLGENTEXTURESPROC realGenTextures = nullptr;

void TimedBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    Stopwatch watch(uploadNs);
    realBufferData(target, size, data, usage);
}
void TimedTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                     GLsizei height, GLint border, GLenum format, GLenum type, const void* data) {
    Stopwatch watch(uploadNs);
    realTexImage2D(target, level, internalFormat, width, height, border, format, type, data);
}
void TimedGenerateMipmap(GLenum target) {
    Stopwatch watch(uploadNs);
    realGenerateMipmap(target);
}
void TimedGenBuffers(GLsizei count, GLuint* names) {
    Stopwatch watch(uploadNs);
    realGenBuffers(count, names);
}
void TimedGenTextures(GLsizei count, GLuint* names) {
    Stopwatch watch(uploadNs);
    realGenTextures(count, names);
}

void TimeUploads() {
    realBufferData = glad_glBufferData;
    realTexImage2D = glad_glTexImage2D;
    realGenerateMipmap = glad_glGenerateMipmap;
    realGenBuffers = glad_glGenBuffers;
    realGenTextures = glad_glGenTextures;
    glad_glBufferData = TimedBufferData;
    glad_glTexImage2D = TimedTexImage2D;
    glad_glGenerateMipmap = TimedGenerateMipmap;
    glad_glGenBuffers = TimedGenBuffers;
    glad_glGenTextures = TimedGenTextures;
}

struct Report {
    std::string text;
    void Add(const char* name, std::uint64_t value) {
        text += std::string(name) + "=" + std::to_string(value) + " ";
    }
};

// The program's own window, made current.
GLFWwindow* OpenCurrentWindow() {
    GLFWwindow* window = Display::OpenWindow();
    if (window == nullptr) {
        std::exit(2);
    }
    glfwMakeContextCurrent(window);
    return window;
}

// The program's own start-up and first frame, through its StartUp and RunFrame, with the clock
// read between the steps.
void EngineStartup(Report& report) {
    report.Add("main", Now());
    std::uint64_t initStart = 0;
    const bool started = StartUp([&](StartUpStep step) {
        switch (step) {
        case StartUpStep::ContentResolved:
            initStart = Now();
            break;
        case StartUpStep::WindowLibraryUp:
            report.Add("init", Now() - initStart);
            break;
        case StartUpStep::DisplayOpened:
            // Inside Display::Open, window creation and making its context current are timed by
            // the wrappers; the rest of it is the renderer's GL set-up and the two programs.
            report.Add("open_end", Now());
            report.Add("window", windowNs);
            TimeUploads();
            readNs = 0;
            break;
        case StartUpStep::InputInstalled:
            report.Add("build_start", Now());
            break;
        case StartUpStep::LevelBuilt:
            report.Add("build_end", Now());
            report.Add("read", readNs);
            report.Add("upload", uploadNs);
            break;
        case StartUpStep::EngineCreated:
        case StartUpStep::ClockRead:
            break;
        }
    });
    if (!started) {
        std::exit(2);
    }
    RunFrame();
    glFinish();
    report.Add("frame_end", Now());
}

// Comma-separated numbers; doubles hold every offset and every float exactly.
std::vector<double> ParseNumbers(const char* text) {
    std::vector<double> values;
    char* end = nullptr;
    for (const char* p = text; *p != '\0'; p = *end == ',' ? end + 1 : end) {
        values.push_back(std::strtod(p, &end));
        if (end == p) {
            break;
        }
    }
    return values;
}

// A whole file, read as the engine reads it.
FileBytes ReadWhole(const std::string& path) {
    FileBytes file;
    if (file.Read(path) != FileError::None) {
        std::exit(3);
    }
    return file;
}

GLuint Program(const std::string& directory, const char* name) {
    const GLuint program = glCreateProgram();
    for (const auto& [suffix, kind] :
         {std::pair{".vs", GL_VERTEX_SHADER}, std::pair{".fs", GL_FRAGMENT_SHADER}}) {
        const FileBytes source = ReadWhole(directory + "/shaders/" + name + suffix);
        const GLuint shader = glCreateShader(kind);
        const char* text = source.Data();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

// The floor: the same window, the same files read, the same programs built, the same bytes
// uploaded into as many buffers and textures (taken ready-decoded from the benchmark's memory
// file), and one frame of the two passes.
void FloorStartup(Report& report, int argc, char** argv) {
    report.Add("main", Now());
    // The engine's decoded bytes, mapped and paged in before the floor's own work begins: this
    // stands in for the decoding the floor skips, and its time is taken out of the figure.
    std::uint64_t start = Now();
    int dataFd = -1;
    std::vector<double> pv;
    struct Model {
        std::vector<double> fields;
    };
    std::vector<Model> models;
    std::vector<std::string> files; // the asset paths the engine read while it built the level
    for (int i = 3; i < argc; ++i) {
        if (std::strncmp(argv[i], "data=", 5) == 0) {
            dataFd = std::atoi(argv[i] + 5);
        } else if (std::strncmp(argv[i], "pv=", 3) == 0) {
            pv = ParseNumbers(argv[i] + 3);
        } else if (std::strncmp(argv[i], "model=", 6) == 0) {
            models.push_back({ParseNumbers(argv[i] + 6)});
        } else if (std::strncmp(argv[i], "file=", 5) == 0) {
            files.emplace_back(argv[i] + 5);
        }
    }
    struct stat dataStat {};
    if (dataFd < 0 || fstat(dataFd, &dataStat) != 0 || pv.size() != 16 || models.empty() ||
        files.empty()) {
        std::exit(4);
    }
    const auto dataSize = static_cast<std::size_t>(dataStat.st_size);
    void* mapped = mmap(nullptr, dataSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE, dataFd, 0);
    if (mapped == MAP_FAILED) {
        std::exit(4);
    }
    const auto* data = static_cast<const std::uint8_t*>(mapped);
    report.Add("prepare", Now() - start);
    const std::string content = ContentPaths::DirectoryOf(ExecutablePath()) + "/Content";

    start = Now();
    glfwInit();
    report.Add("init", Now() - start);
    bench::FloorScene scene;
    scene.window = OpenCurrentWindow();
    report.Add("window", windowNs);

    gladLoadGL(glfwGetProcAddress);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glClearColor(0.4f, 0.0f, 0.7f, 1.0f);
    glViewport(0, 0, Renderer::Width, Renderer::Height);
    glGenFramebuffers(1, &scene.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
    glGenTextures(1, &scene.colourTexture);
    glBindTexture(GL_TEXTURE_2D, scene.colourTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, Renderer::Width, Renderer::Height, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene.colourTexture,
                           0);
    GLuint depthStencil = 0;
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Renderer::Width, Renderer::Height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    scene.sceneProgram = Program(content, "fullbright");
    scene.pvLocation = glGetUniformLocation(scene.sceneProgram, "PV");
    scene.modelMatLocation = glGetUniformLocation(scene.sceneProgram, "ModelMat");
    scene.screenProgram = Program(content, "flat");
    const float quad[30] = {1,  -1, 0, 1, 0, -1, 1,  0, 0, 1, -1, -1, 0, 0, 0,
                            -1, 1,  0, 0, 1, 1,  -1, 0, 1, 0, 1,  1,  0, 1, 1};
    GLuint quadBuffer = 0;
    glGenBuffers(1, &quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    scene.quadVao = bench::FloorVertexArray(quadBuffer);
    for (int k = 0; k < 16; ++k) {
        scene.pv[k] = static_cast<float>(pv[static_cast<std::size_t>(k)]);
    }
    report.Add("open_end", Now());

    // The files the engine reads while it builds the level, each once into one buffer.
    report.Add("build_start", Now());
    start = Now();
    std::size_t fileBytes = 0;
    for (const std::string& asset : files) {
        fileBytes += ReadWhole(content + "/" + asset).Size();
    }
    report.Add("read", Now() - start);

    start = Now();
    for (const Model& model : models) {
        const std::vector<double>& f = model.fields;
        const auto frameBytes = static_cast<GLsizeiptr>(f[0]);
        const auto frames = static_cast<std::size_t>(f[1]);
        const auto drawn = static_cast<std::size_t>(f[2]);
        const std::uint8_t* frameData = data + static_cast<std::size_t>(f[3]);
        bench::FloorDraw draw;
        for (std::size_t frame = 0; frame < frames; ++frame) {
            GLuint buffer = 0;
            glGenBuffers(1, &buffer);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, frameBytes, frameData + frame * frameBytes,
                         GL_STATIC_DRAW);
            if (frame == drawn) {
                draw.vao = bench::FloorVertexArray(buffer);
            }
        }
        draw.vertexCount = static_cast<GLsizei>(frameBytes / 20);
        glGenTextures(1, &draw.texture);
        glBindTexture(GL_TEXTURE_2D, draw.texture);
        const GLenum format = f[6] == 4.0 ? GL_RGBA : GL_RGB;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(f[4]),
                     static_cast<GLsizei>(f[5]), 0, format, GL_UNSIGNED_BYTE,
                     data + static_cast<std::size_t>(f[7]));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (int k = 0; k < 16; ++k) {
            draw.modelMatrix[k] = static_cast<float>(f[8 + static_cast<std::size_t>(k)]);
        }
        scene.draws.push_back(draw);
    }
    report.Add("upload", Now() - start);
    report.Add("build_end", Now());
    report.Add("file_bytes", fileBytes);

    bench::DrawFloorFrame(scene);
    glFinish();
    report.Add("frame_end", Now());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: bench_startup_probe <report fd> engine|floor [manifest...]\n");
        return 2;
    }
    Report report;
    if (std::strcmp(argv[2], "engine") == 0) {
        EngineStartup(report);
    } else {
        FloorStartup(report, argc, argv);
    }
    // Pages first touched by the process, a measure of the fresh memory start-up needed.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    report.Add("page_faults", static_cast<std::uint64_t>(usage.ru_minflt));
    const int fd = std::atoi(argv[1]);
    const ssize_t written = write(fd, report.text.data(), report.text.size());
    close(fd);
    // No clean-up, as the program does none: the process ends here.
    _exit(written == static_cast<ssize_t>(report.text.size()) ? 0 : 5);
}
