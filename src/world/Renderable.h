#pragma once
// An Actor that is drawn: a Model, the animation state that picks the Model's frame, and an
// orientation. The renderer reads it every frame; only the Player ever changes one after
// construction.

#include "world/Actor.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <string>

class Model;

class Renderable : public Actor {
public:
    Renderable(const glm::vec3& position, Model* model);

    void Update() override {}

    // Model space to world space: translate . rotation(orientation) . Rx . Ry . Rz . scale.
    glm::mat4 GetModelMatrix() const;

    std::uint32_t currentFrame = 0;
    std::string currentAnimation = "none"; // "none": no animation is playing
    glm::mat4 orientation{1.0f};           // only the upper-left 3x3 takes effect
    float frameTimer = 0.0f;               // seconds toward the next frame step
    Model* model;                          // not owned: the model cache owns every Model
};
