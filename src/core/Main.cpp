// Program entry: start-up in its fixed order, then the frame loop until the window's close flag is
// set (Escape, or the window system). Command-line arguments are ignored.

#include "camera/Camera.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/ErrorCallback.h"
#include "core/FrameClock.h"
#include "core/Input.h"
#include "render/Renderer.h"
#include "world/Actor.h"

#include <GLFW/glfw3.h>

#include <cstdio>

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

    Level& level = engine.level;
    level.Build("maps/0.lvl");
    engine.lastFrameTime = static_cast<float>(glfwGetTime());

    // The close test comes last, so the frame in which Escape was pressed still runs to its swap.
    do {
        engine.deltaTime = FrameDelta(glfwGetTime(), engine.lastFrameTime);
        // A second reading: the short time between the two is in neither frame's delta.
        engine.lastFrameTime = static_cast<float>(glfwGetTime());

        glfwPollEvents();
        for (Actor* actor : level.actors) {
            actor->Update();
        }
        if (level.camera != nullptr) {
            level.camera->Update();
        }

        glBindVertexArray(0);
        renderer.DrawScene();
        renderer.DrawScreen();
    } while (!glfwWindowShouldClose(renderer.window));

    // Nothing is released: the operating system reclaims the window, the context and the memory.
    return 0;
}
