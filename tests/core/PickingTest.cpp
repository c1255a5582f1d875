/*
 * Checks that PickGround turns a cursor position into the point of the ground plane, y = 0, seen
 * under it. Each test places a target, builds a camera on it and passes that camera's matrices and
 * position to PickGround. The answers are held against the target's own position, against a
 * projection back to the window, or against a second pick. A ray that misses the ground must give
 * an empty result.
 */
#include "core/Picking.h"

#include "camera/Camera.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The program's window, which every cursor position below is in.
constexpr double Width = Renderer::Width;
constexpr double Height = Renderer::Height;

struct Target : Actor {
    void Update() override {}
};

// The cursor position a world point is drawn at, through the camera's own matrices.
glm::dvec2 CursorOf(const Camera& camera, const glm::vec3& world) {
    // Dividing by w gives coordinates from -1 to 1. Window y grows downward, so y is flipped: 1
    // maps to 0, the top edge, and -1 to Height.
    const glm::vec4 clip = camera.projection * camera.view * glm::vec4(world, 1.0f);
    const double x = clip.x / clip.w;
    const double y = clip.y / clip.w;
    return {(x + 1.0) * Width / 2.0, (1.0 - y) * Height / 2.0};
}

TEST(Picking, CentreOfTheWindowHitsTheFollowedActor) {
    const glm::vec3 standing[] = {{0.0f, 0.0f, -4.0f}, {3.0f, 0.0f, -7.0f}, {-16.0f, 0.0f, 28.0f}};
    for (const glm::vec3& at : standing) {
        SCOPED_TRACE(at.z);
        Target target;
        target.position = at;
        // The position is set first because the camera gets no update after its construction here.
        const Camera camera(&target);
        const auto hit = PickGround(Width / 2.0, Height / 2.0, Width, Height, camera.projection,
                                    camera.view, camera.position);
        // An assertion, since the lines below dereference the optional.
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->x, at.x, 1e-4f);
        EXPECT_NEAR(hit->y, 0.0f, 1e-4f);
        EXPECT_NEAR(hit->z, at.z, 1e-4f);
    }
}

TEST(Picking, HitIsTheGroundPointDrawnUnderTheCursor) {
    Target target;
    target.position = {3.0f, 0.0f, -7.0f};
    const Camera camera(&target);
    const glm::dvec2 cursors[] = {{0.0, 0.0}, {Width, Height}, {123.0, 456.0}, {790.0, 5.0}};
    for (const glm::dvec2& cursor : cursors) {
        SCOPED_TRACE(testing::Message() << cursor.x << ", " << cursor.y);
        const auto hit = PickGround(cursor.x, cursor.y, Width, Height, camera.projection,
                                    camera.view, camera.position);
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->y, 0.0f, 1e-4f);
        // The round trip: the hit, drawn again, must land within a hundredth of a pixel of the
        // cursor.
        const glm::dvec2 drawnAt = CursorOf(camera, *hit);
        EXPECT_NEAR(drawnAt.x, cursor.x, 0.01);
        EXPECT_NEAR(drawnAt.y, cursor.y, 0.01);
    }
    // The top-left corner looks left of and beyond the actor.
    const auto corner =
        PickGround(0.0, 0.0, Width, Height, camera.projection, camera.view, camera.position);
    ASSERT_TRUE(corner.has_value());
    EXPECT_LT(corner->x, target.position.x);
    EXPECT_LT(corner->z, target.position.z);
}

TEST(Picking, TheViewportScalesTheCursor) {
    // The same fraction of a larger drawing area picks the same ground point.
    Target target;
    target.position = {3.0f, 0.0f, -7.0f};
    const Camera camera(&target);
    const auto small =
        PickGround(123.0, 456.0, Width, Height, camera.projection, camera.view, camera.position);
    const auto large = PickGround(246.0, 912.0, 2.0 * Width, 2.0 * Height, camera.projection,
                                  camera.view, camera.position);
    ASSERT_TRUE(small.has_value() && large.has_value());
    // Exact equality can hold because doubling loses no bits: 246 / 1600 is the same double as 123
    // / 800.
    EXPECT_EQ(*small, *large);
}

TEST(Picking, RayAboveTheHorizonGivesNothing) {
    Target target;
    const Camera camera(&target);
    // The ray turns level at a cursor y of about -596.
    EXPECT_TRUE(PickGround(Width / 2.0, -590.0, Width, Height, camera.projection, camera.view,
                           camera.position));
    // Ten pixels above the hit before it, so the two calls bracket the horizon.
    EXPECT_FALSE(PickGround(Width / 2.0, -600.0, Width, Height, camera.projection, camera.view,
                            camera.position));
    EXPECT_FALSE(
        PickGround(0.0, -5000.0, Width, Height, camera.projection, camera.view, camera.position));
}

} // namespace
