#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "render/Renderer.h"
#include "render/SceneTarget.h"
#include "support/ProgramHarness.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

TEST(Renderer, OffscreenTargetIsComplete) {
    Renderer& renderer = OpenTestWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, renderer.target->framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], Renderer::Width);
    EXPECT_EQ(viewport[3], Renderer::Height);
}

TEST(Renderer, EmptySceneShowsTheClearColourEverywhere) {
    Renderer& renderer = OpenTestWindow();
    // Other tests in this binary may have built the scene: draw with an empty Level.
    Level empty;
    Level& level = EngineHolder::Instance().engine->level;
    std::swap(level, empty);

    // The swap leaves the back buffer undefined, so read the picture the screen pass just drew by
    // drawing it once more without the swap.
    renderer.DrawScene();
    renderer.DrawScreen();
    renderer.DrawScene();
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, renderer.target->colourTexture);
    glBindVertexArray(renderer.quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);

    const Picture window = ReadWindow();
    std::swap(level, empty);
    EXPECT_EQ(ClearShare(window), 1.0) << "first pixel " << int(window.rgb[0]) << " "
                                       << int(window.rgb[1]) << " " << int(window.rgb[2]);
}

} // namespace
