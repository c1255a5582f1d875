#include "world/Player.h"

#include "assets/Model.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "world/PathfindingNode.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <cmath>

Player::Player(PathfindingNode* startNode, Model* model)
    : Renderable(startNode->position, model), currentNode(startNode) {
    currentAnimation = "stand";
    currentFrame = 0;
}

void Player::Update() {
    Step(EngineHolder::Instance().engine->deltaTime);
}

void Player::Step(float frameTime) {
    Walk(frameTime);
    Animate(frameTime);
}

void Player::MoveTo(const glm::vec3& target) {
    MoveTo(EngineHolder::Instance().engine->level.nodes, target);
}

void Player::MoveTo(const std::vector<PathfindingNode*>& nodes, const glm::vec3& target) {
    // The search starts from the node last reached, not from where the player stands: an order
    // given between nodes walks straight from here to the first node of the new route.
    route = PathfindingNode::FindPath(nodes, currentNode, target);
    if (!route.empty()) {
        currentAnimation = "walk";
        currentFrame = 0;
    }
}

void Player::Walk(float frameTime) {
    if (route.empty()) {
        return;
    }
    const glm::vec3 left = route.back()->position - position;
    if (std::fabs(left.x) < ArrivalDistance && std::fabs(left.y) < ArrivalDistance &&
        std::fabs(left.z) < ArrivalDistance) {
        // The position is not snapped onto the node: the next leg starts from where it arrived.
        currentNode = route.back();
        route.pop_back();
        if (route.empty()) {
            currentAnimation = "stand";
            currentFrame = 0;
            return;
        }
    }

    const glm::vec3 ahead = route.back()->position;
    const glm::vec3 from = position;
    const glm::vec3 toward = ahead - from;
    const float distance = glm::length(toward);
    if (speed * frameTime >= distance) {
        // A step that reaches the node ends on it, and the next Update takes the node. Carried
        // past, a step longer than the arrival window could leave the window on the far side,
        // turn back over it, and so on for ever.
        position = ahead;
    } else {
        position += speed * ((toward / distance) * frameTime);
    }
    // Face the node from the new position. On the node itself (landed, or a step rounded onto it)
    // that direction does not exist and lookAt would give NaN: face the way it walked instead,
    // or, when it did not move at all, keep facing as before. Only the rotation part of this matrix
    // is used by the model matrix.
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (position != ahead) {
        orientation = glm::inverse(glm::lookAt(position, ahead, up));
    } else if (distance > 0.0f) {
        orientation = glm::inverse(glm::lookAt(from, ahead, up));
    }
}

void Player::Animate(float frameTime) {
    if (currentAnimation == "none") {
        return;
    }
    frameTimer += frameTime;
    if (frameTimer > FrameInterval) {
        // A name the Model lacks counts 0 frames, which sends the frame back to 0.
        const std::uint32_t next = currentFrame + 1;
        currentFrame = next < model->FrameCount(currentAnimation) ? next : 0;
        // Time beyond the interval is dropped, so the frame moves at most once per Update.
        frameTimer = 0.0f;
    }
}
