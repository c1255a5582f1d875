// Program entry in the browser (Emscripten): the same start-up as Main.cpp, then one frame per
// call from the browser's animation-frame callback, since a page must hand control back to the
// browser between frames. When Escape sets the window's close flag, the frame in which it was set
// still runs to its swap; then the frame loop is cancelled and the runtime exits with status 0,
// which flushes standard output (its lines go to the browser console) and tells the page.

#include "camera/Camera.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/ErrorCallback.h"
#include "core/FrameClock.h"
#include "core/Input.h"
#include "render/Renderer.h"
#include "world/Actor.h"

#include <GLFW/glfw3.h>
#include <emscripten/emscripten.h>

#include <cstdio>

namespace {

void RunFrame() {
    Engine& engine = *EngineHolder::Instance().engine;
    engine.deltaTime = FrameDelta(glfwGetTime(), engine.lastFrameTime);
    // A second reading: the short time between the two is in neither frame's delta.
    engine.lastFrameTime = static_cast<float>(glfwGetTime());

    glfwPollEvents();
    Level& level = engine.level;
    for (Actor* actor : level.actors) {
        actor->Update();
    }
    if (level.camera != nullptr) {
        level.camera->Update();
    }

    Renderer& renderer = *engine.display.renderer;
    glBindVertexArray(0);
    renderer.DrawScene();
    renderer.DrawScreen();

    if (glfwWindowShouldClose(renderer.window)) {
        emscripten_cancel_main_loop();
        // A plain exit would wait for the main loop's hold on the runtime; this one does not.
        emscripten_force_exit(0);
    }
}

} // namespace

int main() {
    Engine& engine = *EngineHolder::Instance().engine;
    engine.content.Init();

    // Installed before any other window-library call so that initialisation errors are told too.
    glfwSetErrorCallback(ErrorCallback);
    if (glfwInit() != GLFW_TRUE) {
        std::printf("Could not initialise GLFW; is there a display?\n");
        return 1;
    }
    if (!engine.display.Open()) {
        return 1;
    }
    Renderer& renderer = *engine.display.renderer;
    glfwSetKeyCallback(renderer.window, KeyCallback);
    glfwSetCursorPosCallback(renderer.window, CursorPosCallback);
    glfwSetMouseButtonCallback(renderer.window, MouseButtonCallback);

    engine.level.Build("maps/0.lvl");
    engine.lastFrameTime = static_cast<float>(glfwGetTime());

    // 0 frames per second: the browser's own pace (requestAnimationFrame). Does not return.
    emscripten_set_main_loop(RunFrame, 0, true);
    return 0;
}
