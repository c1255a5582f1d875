/*
 * Runs the program's own start-up and frames inside a test process and reads back what they drew.
 * A ProgramRun swaps its own Engine into EngineHolder before StartUp, and on leaving puts back the
 * former Engine and the GL context that went with it. Both picture readers share one helper that
 * turns GL's bottom-up rows into a top-down picture, and they read from whichever context is
 * current.
 */
#include "support/ProgramHarness.h"

#include "core/ContentPaths.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/FrameLoop.h"
#include "render/Renderer.h"
#include "render/SceneTarget.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

Renderer& OpenTestWindow() {
    // The static runs StartUp on the first call only; later calls reuse its result, so a failed
    // start-up fails each test that asks.
    static const bool started = StartUp();
    EXPECT_TRUE(started) << "no OpenGL 3.3 core window: is DISPLAY set (run under with-xvfb.sh)?";
    return *EngineHolder::Instance().engine->display.renderer;
}

ProgramRun::ProgramRun(const std::filesystem::path& contentRoot)
    : engine(new Engine()), previous(EngineHolder::Instance().engine),
      previousContext(glfwGetCurrentContext()) {
    // StartUp is handed no Engine, so the new one must be in the holder before it runs.
    EngineHolder::Instance().engine = engine;
    started = StartUp([&](StartUpStep step) {
        if (step == StartUpStep::ContentResolved) {
            *engine->content.baseDirectory = contentRoot.string();
        }
    });
}

ProgramRun::~ProgramRun() {
    // The window takes its context, and with it every GL object of this run.
    if (GLFWwindow* window = engine->display.renderer->window; window != nullptr) {
        glfwDestroyWindow(window);
    }
    EngineHolder::Instance().engine = previous;
    // A null previousContext, when none was current before this run, simply leaves no context
    // current.
    glfwMakeContextCurrent(static_cast<GLFWwindow*>(previousContext));
    // The run's Engine stays reachable, as the program's does until the process ends.
    static auto* const retired = new std::vector<Engine*>();
    retired->push_back(engine);
}

void ProgramRun::Frames(int count, float frameTime) {
    for (int frame = 0; frame < count; ++frame) {
        RunFrame(frameTime);
    }
}

namespace {

// What `read` hands back of an 800x600 RGB picture, bottom row first as GL gives it, as a picture,
// top row first.
template <typename Read> Picture ReadBack(Read read) {
    std::vector<std::uint8_t> bottomFirst(std::size_t{Renderer::Width} * Renderer::Height * 3);
    // Rows come without padding, which is what the buffer is sized for; 4 is GL's default, put
    // back afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    read(bottomFirst.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    Picture picture{Renderer::Width, Renderer::Height, {}};
    picture.rgb.reserve(bottomFirst.size());
    const std::size_t row = std::size_t{Renderer::Width} * 3;
    // Here y counts from the top: with 2400-byte rows, y = 0 copies the last 2400 bytes and y =
    // 599 the first.
    for (std::size_t y = 0; y < Renderer::Height; ++y) {
        picture.rgb.insert(picture.rgb.end(),
                           bottomFirst.end() - static_cast<std::ptrdiff_t>((y + 1) * row),
                           bottomFirst.end() - static_cast<std::ptrdiff_t>(y * row));
    }
    return picture;
}

} // namespace

Picture ReadWindow() {
    glReadBuffer(GL_BACK);
    return ReadBack([](std::uint8_t* out) {
        glReadPixels(0, 0, Renderer::Width, Renderer::Height, GL_RGB, GL_UNSIGNED_BYTE, out);
    });
}

Picture ProgramRun::ReadScene() const {
    glBindTexture(GL_TEXTURE_2D, engine->display.renderer->target->colourTexture);
    return ReadBack(
        [](std::uint8_t* out) { glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, out); });
}
