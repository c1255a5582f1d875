// Start-up failures of the GL set-up, staged through the renderer's loader seam on a Renderer of
// the test's own: entry points that cannot be loaded stop the set-up with one line; an offscreen
// target that GL calls incomplete is reported in one line and drawing goes on. Each test loads the
// real entry points again afterwards, so the rest of the binary draws as before.

#include "render/Renderer.h"
#include "render/SceneTarget.h"
#include "support/ProgramHarness.h"
#include "support/RecordedConsole.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

GLADapiproc NothingLoads(const char*) {
    return nullptr;
}

// The real entry points, except that depth-stencil storage is never allocated: the target then
// has an attachment of size 0, which GL reports as incomplete.
void APIENTRY NoStorage(GLenum, GLenum, GLsizei, GLsizei) {}
GLADapiproc WithoutRenderbufferStorage(const char* name) {
    if (std::strcmp(name, "glRenderbufferStorage") == 0) {
        return reinterpret_cast<GLADapiproc>(&NoStorage);
    }
    return glfwGetProcAddress(name);
}

// A Renderer on the test window that frees what it builds, and the real entry points loaded again
// whatever the test did to them.
class ProbeRenderer {
public:
    ProbeRenderer() { renderer.window = OpenTestWindow().window; }
    ~ProbeRenderer() {
        EXPECT_NE(gladLoadGL(glfwGetProcAddress), 0);
        glDeleteFramebuffers(1, &renderer.target->framebuffer);
        glDeleteTextures(1, &renderer.target->colourTexture);
        glDeleteRenderbuffers(1, &renderer.target->depthStencil);
        glDeleteVertexArrays(1, &renderer.quadVao);
        glDeleteBuffers(1, &renderer.quadVbo);
    }
    ProbeRenderer(const ProbeRenderer&) = delete;
    ProbeRenderer& operator=(const ProbeRenderer&) = delete;

    Renderer renderer;

private:
    std::unique_ptr<SceneTarget> owned{renderer.target};
};

TEST(StartupFailures, EntryPointsThatDoNotLoadStopTheSetUpWithOneLine) {
    ProbeRenderer probe;
    const RecordedConsole console;
    const bool initialised = probe.renderer.Init(NothingLoads);
    EXPECT_EQ(console.Lines(), std::vector<ConsoleLine>{ConsoleLine::GlEntryPointsNotLoaded});
    EXPECT_FALSE(initialised);
    EXPECT_EQ(probe.renderer.target->framebuffer, 0u) << "the set-up went on";
    EXPECT_EQ(probe.renderer.target->sceneShader, nullptr);
}

TEST(StartupFailures, IncompleteTargetIsReportedAndDrawingGoesOn) {
    ProbeRenderer probe;
    Renderer& renderer = probe.renderer;
    const RecordedConsole console;
    const bool initialised = renderer.Init(WithoutRenderbufferStorage);
    ASSERT_NE(gladLoadGL(glfwGetProcAddress), 0);

    EXPECT_TRUE(initialised);
    EXPECT_EQ(console.Lines(), std::vector<ConsoleLine>{ConsoleLine::OffscreenTargetIncomplete});
    glBindFramebuffer(GL_FRAMEBUFFER, renderer.target->framebuffer);
    EXPECT_NE(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_NE(renderer.target->sceneShader, nullptr);

    // The program keeps running: the frames are drawn, to no effect on the scene.
    renderer.CreateScreenQuad();
    for (int frame = 0; frame < 3; ++frame) {
        renderer.DrawScene();
        renderer.DrawScreen();
    }
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // Incomplete-framebuffer errors from the draws are expected; leave the flag clean.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace
