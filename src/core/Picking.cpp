#include "core/Picking.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <cfloat>

std::optional<glm::vec3> PickGround(double cursorX, double cursorY, double viewportWidth,
                                    double viewportHeight, const glm::mat4& projection,
                                    const glm::mat4& view, const glm::vec3& cameraPosition) {
    // Device coordinates in double, then float; window y grows downward, device y upward.
    const auto x = static_cast<float>(cursorX * 2.0 / viewportWidth - 1.0);
    const auto y = static_cast<float>(1.0 - cursorY * 2.0 / viewportHeight);

    const glm::vec4 clip(x, y, -1.0f, 1.0f);
    glm::vec4 eye = glm::inverse(projection) * clip;
    // A direction pointing forward from the eye, not a point: w = 0 drops the view's translation.
    eye.z = -1.0f;
    eye.w = 0.0f;
    const glm::vec4 world = glm::inverse(view) * eye;
    const glm::vec3 direction = glm::vec3(glm::normalize(world));

    const glm::vec3 planePoint(0.0f, 0.0f, 0.0f);
    const glm::vec3 planeNormal(0.0f, 1.0f, 0.0f);
    const float denominator = glm::dot(direction, planeNormal);
    // One-sided: a ray level with the ground or running upward never reaches it.
    if (!(denominator < -FLT_EPSILON)) {
        return std::nullopt;
    }
    const float distance = glm::dot(planePoint - cameraPosition, planeNormal) / denominator;
    return cameraPosition + direction * distance;
}
