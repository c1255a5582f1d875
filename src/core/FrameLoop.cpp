#include "core/FrameLoop.h"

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

#include <cstddef>
#include <iterator>

namespace {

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

} // namespace

bool StartUp(const StartUpWatcher& watcher) {
    Engine& engine = *EngineHolder::Instance().engine;
    Tell(watcher, StartUpStep::EngineCreated);
    engine.content.Init();
    Tell(watcher, StartUpStep::ContentResolved);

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
    engine.lastFrameTime = static_cast<float>(glfwGetTime());
    Tell(watcher, StartUpStep::ClockRead);
    return true;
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
