#include "core/Input.h"

#include "camera/Camera.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/Picking.h"
#include "render/Renderer.h"
#include "world/Player.h"

#include <GLFW/glfw3.h>

#include <optional>

void KeyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
}

void CursorPosCallback(GLFWwindow* /*window*/, double x, double y) {
    EngineHolder& holder = EngineHolder::Instance();
    holder.cursorX = x;
    holder.cursorY = y;
}

void MouseButtonCallback(GLFWwindow* /*window*/, int button, int action, int /*mods*/) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) {
        return;
    }
    EngineHolder& holder = EngineHolder::Instance();
    Level& level = holder.engine->level;
    // The callbacks are installed before the Level is built.
    if (level.camera == nullptr || level.player == nullptr) {
        return;
    }
    // The camera as the frame on screen was drawn with: nothing has moved yet in this frame.
    const Camera& camera = *level.camera;
    const std::optional<glm::vec3> ground =
        PickGround(holder.cursorX, holder.cursorY, Renderer::Width, Renderer::Height,
                   camera.projection, camera.view, camera.position);
    if (ground.has_value()) {
        level.player->MoveTo(*ground);
    }
}
