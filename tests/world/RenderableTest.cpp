#include "world/Renderable.h"

#include "assets/Model.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

Model BaseTransform(float scale, float rotationX, float rotationY, float rotationZ) {
    Model model;
    model.scale = scale;
    model.rotationX = rotationX;
    model.rotationY = rotationY;
    model.rotationZ = rotationZ;
    return model;
}

TEST(Renderable, ModelMatrixMapsModelPointsToTheWorld) {
    // The MD2 base transform: a tenth of the size, stored +Z turned onto the world's +Y.
    Model md2 = BaseTransform(0.1f, -1.5707964f, 0.0f, 0.0f);
    const glm::mat4 quarterTurnAboutY =
        glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(0.0f, 1.0f, 0.0f));
    // Translation and a bottom row left in the orientation are ignored.
    glm::mat4 turnWithJunk = quarterTurnAboutY;
    turnWithJunk[3] = glm::vec4(5.0f, 6.0f, 7.0f, 2.0f);
    turnWithJunk[0][3] = 3.0f;
    Model plain = BaseTransform(2.0f, 0.0f, 1.5707964f, 0.0f);

    struct Case {
        const char* name;
        Model* model;
        glm::vec3 position;
        glm::mat4 orientation;
        glm::vec3 point;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {"md2 x", &md2, {15, 0, 0}, glm::mat4(1.0f), {1, 0, 0}, {15.1f, 0, 0}},
        {"md2 y", &md2, {15, 0, 0}, glm::mat4(1.0f), {0, 1, 0}, {15, 0, -0.1f}},
        {"md2 z", &md2, {15, 0, 0}, glm::mat4(1.0f), {0, 0, 1}, {15, 0.1f, 0}},
        // The base rotation applies first, the orientation after it: (0, 1, 0) goes to -Z, then
        // the quarter turn about Y takes -Z to -X.
        {"md2 turned", &md2, {0, 0, 0}, quarterTurnAboutY, {0, 1, 0}, {-0.1f, 0, 0}},
        {"junk ignored", &md2, {0, 0, 0}, turnWithJunk, {0, 1, 0}, {-0.1f, 0, 0}},
        // Scale first, then the Model's own turn about Y.
        {"scaled and turned", &plain, {1, 2, 3}, glm::mat4(1.0f), {1, 0, 0}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renderable renderable(c.position, c.model);
        renderable.orientation = c.orientation;
        const glm::vec4 world = renderable.GetModelMatrix() * glm::vec4(c.point, 1.0f);
        EXPECT_NEAR(world.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(world.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(world.z, c.expected.z, 1e-5f);
        EXPECT_EQ(world.w, 1.0f);
    }
}

TEST(Renderable, PlainModelIsExactlyATranslation) {
    Model obj;
    const glm::vec3 at(15.0f, 0.0f, 15.0f);
    Renderable renderable(at, &obj);
    EXPECT_EQ(renderable.GetModelMatrix(), glm::translate(glm::mat4(1.0f), at));
    EXPECT_EQ(renderable.currentAnimation, "none");
    EXPECT_EQ(renderable.currentFrame, 0u);
    EXPECT_EQ(renderable.model, &obj);
}

} // namespace
