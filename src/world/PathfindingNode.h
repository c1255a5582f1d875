#pragma once
// One node of the navigation graph the player walks on, and the path search over that graph. The
// Level creates and links every node once at start-up; Player::MoveTo runs FindPath on a click.
// The search is a recursive depth-first spread of link counts, not a shortest-path search: its
// exact order of work decides the route, and it re-sorts the link lists it expands in place, so a
// search depends on the searches made before it.

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class PathfindingNode {
public:
    // Marks a node that the current search has not reached.
    static constexpr std::int32_t Unreached = 2147483647;

    explicit PathfindingNode(const glm::vec3& position);

    // Appends other to this node's links; null is ignored. Duplicates and self-links are kept.
    void AddConnection(PathfindingNode* other);
    // Links a and b both ways (b onto a's list, then a onto b's); nothing when either is null.
    static void Connect(PathfindingNode* a, PathfindingNode* b);

    // The search's recursive step, started on the start node only: offers cost + 1 to every link,
    // then, on the first call for this node, sorts its links by cost and expands them in order.
    void PropagateCost();

    // The route from start toward the node of `nodes` nearest target, goal first and the node next
    // to start last; start itself is never in it. Empty when `nodes` is empty or the nearest node
    // is start; the goal alone when the goal cannot be reached. start must be one of `nodes`:
    // every node's search state is reset in the walk over the list.
    static std::vector<PathfindingNode*> FindPath(const std::vector<PathfindingNode*>& nodes,
                                                  PathfindingNode* start, const glm::vec3& target);

    glm::vec3 position;
    // Not owned. The order is the order of relaxing and expanding, and the search re-sorts it.
    std::vector<PathfindingNode*> connections;
    PathfindingNode* parent = nullptr; // the neighbour that last lowered cost in this search
    std::int32_t cost = 0;             // links from the search's start; Unreached if not reached
    bool visited = false;              // expanded in the current search
};
