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
    const glm::vec3 toward = ahead - position;
    // The step is not shortened near the node: a step longer than the arrival window can carry the
    // player past it, and the next frame turns it back.
    position += speed * ((toward / glm::length(toward)) * frameTime);
    // Only the rotation part of this matrix is used by the model matrix.
    orientation = glm::inverse(glm::lookAt(position, ahead, glm::vec3(0.0f, 1.0f, 0.0f)));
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
