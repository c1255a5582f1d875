#include "camera/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

const glm::vec3 WorldUp{0.0f, 1.0f, 0.0f};

} // namespace

Camera::Camera(Actor* followTarget) : followTarget(followTarget) {
    position = followTarget->position + CameraOffset;
    // glm::perspective reads its field of view in radians, so this 45 is 45 radians. It works from
    // the tangent of half of it, tan(22.5 rad), about 0.558, which is the tangent of 29.2 degrees:
    // the full vertical field of view is about 58.3 degrees. The scene is framed for that view,
    // and the picking inverts this same matrix, so it stays. 4/3 is the fixed 800x600 window.
    projection = glm::perspective(45.0f, 4.0f / 3.0f, 0.1f, 1000.0f);
    view = glm::lookAt(position, followTarget->position, WorldUp);
}

void Camera::Update() {
    position = followTarget->position + CameraOffset;
    view = glm::lookAt(position, followTarget->position, WorldUp);
}
