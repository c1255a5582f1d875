#pragma once
// The third-person camera: it hangs at a fixed offset above and behind (+Z) the actor it follows
// and always looks at it. Owns the projection (fixed at construction) and the view (recomputed
// every frame) with which the scene is drawn and clicks are picked.

#include "world/Actor.h"

#include <glm/mat4x4.hpp>

inline const glm::vec3 CameraOffset{0.0f, 25.0f, 15.0f};

class Camera : public Actor {
public:
    explicit Camera(Actor* followTarget);

    void Update() override;

    Actor* followTarget; // not owned; never null
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
};
