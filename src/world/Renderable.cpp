/*
 * Places a drawn object in the world by building a fresh matrix on each call from its position,
 * its orientation and its model's own rotation and scale.
 */
#include "world/Renderable.h"

#include "assets/Model.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

Renderable::Renderable(const glm::vec3& at, Model* model) : model(model) {
    position = at;
}

glm::mat4 Renderable::GetModelMatrix() const {
    const glm::mat4 translation = glm::translate(glm::mat4(1.0f), position);
    // quat_cast reads only the upper-left 3x3, so a translation left in orientation is ignored.
    const glm::quat turn = glm::quat_cast(orientation);

    glm::mat4 base = glm::rotate(glm::mat4(1.0f), model->rotationX, glm::vec3(1.0f, 0.0f, 0.0f));
    base = glm::rotate(base, model->rotationY, glm::vec3(0.0f, 1.0f, 0.0f));
    base = glm::rotate(base, model->rotationZ, glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::quat baseTurn = glm::quat_cast(base);

    // Vertices take the model's own rotation first and orientation second, because the rightmost
    // factor acts first.
    glm::mat4 matrix = translation * glm::mat4_cast(turn * baseTurn);
    // Only the three axis columns are scaled, so column 3 keeps the position unscaled.
    matrix[0] *= model->scale;
    matrix[1] *= model->scale;
    matrix[2] *= model->scale;
    return matrix;
}
