/*
 * Checks the camera's view and projection matrices numerically, with no window or drawing. A bare
 * actor serves as the target: the tests place it, let the camera recompute its view, and map world
 * points into eye space to see where they land. The projection is checked apart from that, through
 * its matrix entries and the depths it gives.
 */
#include "camera/Camera.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct Target : Actor {
    void Update() override {}
};

glm::vec3 ToEye(const Camera& camera, const glm::vec3& world) {
    return glm::vec3(camera.view * glm::vec4(world, 1.0f));
}

TEST(Camera, HangsAboveAndBehindAndLooksAtItsTarget) {
    Target target;
    Camera camera(&target);
    EXPECT_EQ(camera.followTarget, &target);
    EXPECT_EQ(camera.position, glm::vec3(0.0f, 25.0f, 15.0f));
    const glm::vec3 origin = ToEye(camera, {0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
    // The offset (0, 25, 15) has length sqrt(625 + 225) = sqrt(850), and eye space looks down -z,
    // so the target lies at minus that distance.
    EXPECT_NEAR(origin.z, -std::sqrt(850.0f), 1e-4f);
    EXPECT_NEAR(ToEye(camera, {1.0f, 0.0f, 0.0f}).x, 1.0f, 1e-5f);
    // Eye-space up, in world terms: (0, 15, -25) / sqrt(850).
    const glm::vec3 up(camera.view[0][1], camera.view[1][1], camera.view[2][1]);
    const glm::vec3 expectedUp = glm::vec3(0.0f, 15.0f, -25.0f) / std::sqrt(850.0f);
    EXPECT_NEAR(glm::distance(up, expectedUp), 0.0f, 1e-5f);
}

TEST(Camera, FollowsWithoutTurningAndKeepsItsProjection) {
    Target target;
    Camera camera(&target);
    const glm::mat4 projection = camera.projection;
    const glm::mat4 firstView = camera.view;
    const glm::vec3 moves[] = {{3.0f, 0.0f, -7.0f}, {-16.0f, 0.0f, 28.0f}, {0.5f, 2.0f, 0.25f}};
    for (const glm::vec3& to : moves) {
        SCOPED_TRACE(to.x);
        target.position = to;
        camera.Update();
        EXPECT_EQ(camera.position, to + CameraOffset);
        // Only the upper 3 x 3, the rotation, must stay the same; column 3 holds the translation,
        // which changes with each move.
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) {
                EXPECT_NEAR(camera.view[column][row], firstView[column][row], 1e-6f);
            }
        }
        const glm::vec3 seen = ToEye(camera, to);
        EXPECT_NEAR(glm::length(glm::vec2(seen)), 0.0f, 1e-4f);
        EXPECT_NEAR(seen.z, -std::sqrt(850.0f), 1e-3f);
    }
    // Compared byte for byte: Update must leave the projection untouched, not just close.
    EXPECT_EQ(std::memcmp(&projection, &camera.projection, sizeof projection), 0);
}

TEST(Camera, ProjectionReadsItsFortyFiveAsRadians) {
    Target target;
    const Camera camera(&target);
    const glm::mat4& p = camera.projection;
    // 2 * atan(tan(22.5 rad)) is about 58.31 degrees.
    const float verticalDegrees = 2.0f * std::atan(1.0f / p[1][1]) * 57.29578f;
    // 22.5 rad is 7 pi + 0.5089 and tan repeats every pi, so the angle is 2 * 0.5089 = 1.0177 rad.
    EXPECT_NEAR(verticalDegrees, 58.31f, 0.01f);
    EXPECT_NEAR(p[1][1] / p[0][0], 4.0f / 3.0f, 1e-6f);
    // After the divide by w, depth runs from -1 at 0.1 ahead of the eye to 1 at 1000.
    const glm::vec4 nearPoint = p * glm::vec4(0.0f, 0.0f, -0.1f, 1.0f);
    const glm::vec4 farPoint = p * glm::vec4(0.0f, 0.0f, -1000.0f, 1.0f);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-5f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-5f);
}

} // namespace
