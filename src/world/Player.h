#pragma once
// The character the user steers. It always belongs to a navigation node (its start node, later the
// last node it reached); a click becomes a move order that searches a route from that node, and
// every frame it walks the route in straight lines at a fixed speed, faces the node ahead, and
// steps its animation frames. Created once by Level::Build.

#include "world/Renderable.h"

#include <vector>

class PathfindingNode;

class Player : public Renderable {
public:
    // Stands on startNode at its position, playing "stand" from frame 0.
    Player(PathfindingNode* startNode, Model* model);

    // One frame with the Engine's deltaTime: Step(deltaTime).
    void Update() override;
    // Walking step, then animation step, for a frame of frameTime seconds. The walking step moves
    // speed * frameTime toward the node ahead; a step that would reach or pass that node ends on
    // it, so a long frame never carries the player out of the node's arrival window.
    void Step(float frameTime);

    // The move order of a click: a route over the Level's nodes toward the node nearest target.
    void MoveTo(const glm::vec3& target);
    // The same over a given node list. An empty search result stops the player where it is,
    // possibly between nodes, and leaves its animation as it was.
    void MoveTo(const std::vector<PathfindingNode*>& nodes, const glm::vec3& target);

    // Arrival window: a node is reached when every coordinate is less than this far from it.
    static constexpr float ArrivalDistance = 0.2f;
    // Seconds of accumulated frame time before the animation moves on one frame.
    static constexpr float FrameInterval = 0.04f;

    PathfindingNode* currentNode;        // never null; the search starts here. Not owned.
    std::vector<PathfindingNode*> route; // goal first, the node being walked to last
    float speed = 10.0f;                 // world units per second

private:
    void Walk(float frameTime);
    void Animate(float frameTime);
};
