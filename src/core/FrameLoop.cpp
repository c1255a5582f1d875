#include "core/FrameLoop.h"

#include "assets/ScenePreload.h"
#include "camera/Camera.h"
#include "core/Console.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/ErrorCallback.h"
#include "core/FrameClock.h"
#include "core/Input.h"
#include "render/Renderer.h"
#include "world/Actor.h"

#include <GLFW/glfw3.h>


namespace {

// The loaders take from `preload` while this lives; start-up's end, or its failure, ends it.
class PreloadInUse {
public:
    PreloadInUse(Engine& engine, ScenePreload& preload) : engine(engine) {
        engine.preload = &preload;
    }
    ~PreloadInUse() { engine.preload = nullptr; }
    PreloadInUse(const PreloadInUse&) = delete;
    PreloadInUse& operator=(const PreloadInUse&) = delete;

private:
    Engine& engine;
};

void Tell(const StartUpWatcher& watcher, StartUpStep step) {
    if (watcher) {
        watcher(step);
    }
}

// The frame after its frame time: events (the input callbacks run here, before anything moves),
// every actor, the camera, then the scene and screen passes and the swap.
void AdvanceAndDraw(Engine& engine) {
    glfwPollEvents();
    Level& level = engine.level;
    for (Actor* actor : level.actors) {
        actor->Update();
    }
    // The camera is in no list: it follows the player's position of this frame.
    if (level.camera != nullptr) {
        level.camera->Update();
    }
    glBindVertexArray(0);
    Renderer& renderer = *engine.display.renderer;
    renderer.DrawScene();
    renderer.DrawScreen();
}

// Start-up from the window library to the scene.
bool OpenAndBuild(Engine& engine, const StartUpWatcher& watcher) {
    // Installed before any other window-library call so that initialisation errors are told too.
    glfwSetErrorCallback(ErrorCallback);
    if (glfwInit() != GLFW_TRUE) {
        Print(ConsoleLine::GlfwInitFailed);
        return false;
    }
    Tell(watcher, StartUpStep::WindowLibraryUp);
    if (!engine.display.Open()) {
        return false;
    }
    Tell(watcher, StartUpStep::DisplayOpened);

    GLFWwindow* window = engine.display.renderer->window;
    glfwSetKeyCallback(window, KeyCallback);
    glfwSetCursorPosCallback(window, CursorPosCallback);
    glfwSetMouseButtonCallback(window, MouseButtonCallback);
    Tell(watcher, StartUpStep::InputInstalled);

    engine.level.Build("maps/0.lvl");
    Tell(watcher, StartUpStep::LevelBuilt);
    return true;
}

} // namespace

bool StartUp(const StartUpWatcher& watcher) {
    Engine& engine = *EngineHolder::Instance().engine;
    Tell(watcher, StartUpStep::EngineCreated);
    engine.content.Init();
    Tell(watcher, StartUpStep::ContentResolved);
    bool built = false;
    {
        // The scene's files need neither the window nor its context: they are decoded while those
        // are made, and taken by the loaders as the Level asks for them. What nobody took is freed
        // before the clock is read.
        ScenePreload preload(engine.content);
        const PreloadInUse inUse(engine, preload);
        built = OpenAndBuild(engine, watcher);
    }
    if (!built) {
        return false;
    }
    engine.lastFrameTime = static_cast<float>(glfwGetTime());
    Tell(watcher, StartUpStep::ClockRead);
    return true;
}

namespace {

// While it lives, only the lines that tell what the driver refused are printed; it remembers
// whether there was one.
class DriverLinesOnly : public ConsoleSink {
public:
    DriverLinesOnly() : previous(SetConsoleSink(this)) {}
    ~DriverLinesOnly() { SetConsoleSink(previous); }
    DriverLinesOnly(const DriverLinesOnly&) = delete;
    DriverLinesOnly& operator=(const DriverLinesOnly&) = delete;

    void Write(ConsoleLine line, std::span<const std::string_view> arguments,
               std::string_view) override {
        if (!FromTheDriver(line)) {
            return;
        }
        refused = true;
        SetConsoleSink(previous);
        Print(line, arguments);
        SetConsoleSink(this);
    }

    bool refused = false;

private:
    ConsoleSink* previous;
};

} // namespace

bool RestoreGraphics(GLADloadfunc loadEntryPoint) {
    Engine& engine = *EngineHolder::Instance().engine;
    const DriverLinesOnly console;
    Renderer& renderer = *engine.display.renderer;
    // The entry points, the fixed state and the target first; the scene program it names is the
    // cache's, built again next, before the screen quad makes the screen program current.
    if (!renderer.Init(loadEntryPoint)) {
        return false;
    }
    engine.shaderCache.LoadAgain();
    renderer.CreateScreenQuad();
    // The textures before the models, which ask the cache for theirs and find them there.
    engine.textureCache.LoadAgain();
    engine.modelCache.LoadAgain();
    return !console.refused;
}

void RunFrame() {
    Engine& engine = *EngineHolder::Instance().engine;
    engine.deltaTime = FrameDelta(glfwGetTime(), engine.lastFrameTime);
    // A second reading: the short time between the two is in neither frame's delta.
    engine.lastFrameTime = static_cast<float>(glfwGetTime());
    AdvanceAndDraw(engine);
}

void RunFrame(float frameTime) {
    Engine& engine = *EngineHolder::Instance().engine;
    engine.deltaTime = frameTime;
    AdvanceAndDraw(engine);
}

bool ShouldClose() {
    return glfwWindowShouldClose(EngineHolder::Instance().engine->display.renderer->window) !=
           GLFW_FALSE;
}
