#pragma once
// Everything that takes part in the frame loop: a position in world space and one per-frame
// operation. Actors are created once and never destroyed while the process runs.

#include <glm/vec3.hpp>

class Actor {
public:
    virtual void Update() = 0;

    glm::vec3 position{0.0f, 0.0f, 0.0f}; // world units

protected:
    // Never deleted through the base: actors live until the process ends.
    ~Actor() = default;
};
