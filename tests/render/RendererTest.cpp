// The renderer's own data, which needs no GL: the screen quad's two triangles.

#include "render/Renderer.h"
#include "render/SceneTarget.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Renderer, QuadCoversTheWindowWithTwoFrontFacingTriangles) {
    const Renderer renderer;
    // The Renderer never frees its target (the program's lives to the end); this one does.
    const std::unique_ptr<SceneTarget> owned(renderer.target);
    for (int triangle = 0; triangle < 2; ++triangle) {
        const float* v = renderer.quadVertices + triangle * 15;
        // Signed area of (v0, v1, v2) in device coordinates: positive is counter-clockwise.
        const float area = (v[5] - v[0]) * (v[11] - v[1]) - (v[10] - v[0]) * (v[6] - v[1]);
        EXPECT_GT(area, 0.0f) << "triangle " << triangle;
        for (int corner = 0; corner < 3; ++corner) {
            const float* c = v + corner * 5;
            // Texture space follows device space: (0, 0) at the bottom-left corner.
            EXPECT_EQ(c[3], (c[0] + 1.0f) / 2.0f);
            EXPECT_EQ(c[4], (c[1] + 1.0f) / 2.0f);
        }
    }
}

} // namespace
