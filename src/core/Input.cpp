#include "core/Input.h"

#include "core/EngineHolder.h"

#include <GLFW/glfw3.h>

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
