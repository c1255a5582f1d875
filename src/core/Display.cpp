#include "core/Display.h"

#include "core/Console.h"
#include "render/Gl.h"
#include "render/Renderer.h"

#include <GLFW/glfw3.h>

Display::Display() : renderer(new Renderer()) {}

GLFWwindow* Display::OpenWindow() {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
#if defined(__EMSCRIPTEN__)
    // In a page the window is a canvas, which the browser blends over the page on every frame
    // when it has an alpha channel, although the screen pass writes alpha 1 everywhere. Opaque,
    // the same picture costs the browser a sixth less time per frame; it is what a WebGL page
    // should ask for unless the page is meant to show through. A context the browser gives back
    // after losing it is the same context with the attributes it was made with, opaque too (the
    // browser page test reads them after a restore).
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
#endif
    return glfwCreateWindow(Renderer::Width, Renderer::Height, "dont crash", nullptr, nullptr);
}

bool Display::Open() {
    renderer->window = OpenWindow();
    if (renderer->window == nullptr) {
        // The window library has already said why through the error callback.
        Print(ConsoleLine::WindowNotCreated);
        return false;
    }
    glfwMakeContextCurrent(renderer->window);

    return renderer->SetUp();
}
