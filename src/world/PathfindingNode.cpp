#include "world/PathfindingNode.h"

#include "core/Console.h"

#include <glm/geometric.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// An invariant check that stays in every build type, whatever NDEBUG says: the search's parent
// links must never form a two-node loop, and the running program relies on that.
void CheckInvariant(bool holds, const char* expression, const char* source, int line) {
    if (!holds) {
        Print(ConsoleLine::InvariantBroken, {expression, source, std::to_string(line)});
        std::fflush(stdout);
        std::abort();
    }
}

} // namespace

#define PATH_INVARIANT(expression)                                                                 \
    CheckInvariant((expression), #expression, "PathfindingNode.cpp", __LINE__)

PathfindingNode::PathfindingNode(const glm::vec3& position) : position(position) {}

void PathfindingNode::AddConnection(PathfindingNode* other) {
    if (other != nullptr) {
        connections.push_back(other);
    }
}

void PathfindingNode::Connect(PathfindingNode* a, PathfindingNode* b) {
    if (a == nullptr || b == nullptr) {
        return;
    }
    a->AddConnection(b);
    b->AddConnection(a);
}

void PathfindingNode::PropagateCost() {
    // Relaxing runs on every call, also for a node expanded before: that is how a cost lowered
    // after expansion reaches the direct neighbours (and only them).
    for (PathfindingNode* con : connections) {
        if (cost + 1 < con->cost) {
            con->cost = cost + 1;
            con->parent = this;
        }
    }
    if (visited) {
        return;
    }
    visited = true;

    // The sorted order is kept on purpose: the next search relaxes and expands in this order, so
    // the route a click produces depends on the clicks before it. A stable insertion sort by cost
    // (an entry moves only past strictly dearer ones): the lists are short, and unlike
    // std::stable_sort it takes no temporary buffer, so the search allocates nothing but its path.
    for (std::size_t i = 1; i < connections.size(); ++i) {
        PathfindingNode* const moving = connections[i];
        std::size_t j = i;
        for (; j > 0 && moving->cost < connections[j - 1]->cost; --j) {
            connections[j] = connections[j - 1];
        }
        connections[j] = moving;
    }
    // Expanding a neighbour can re-enter this node, but then only to read this list, never to
    // change it (this node is already visited), so iterating it here stays valid.
    for (PathfindingNode* con : connections) {
        con->PropagateCost();
        PATH_INVARIANT(!(con == parent && con->parent == this));
    }
}

std::vector<PathfindingNode*> PathfindingNode::FindPath(const std::vector<PathfindingNode*>& nodes,
                                                        PathfindingNode* start,
                                                        const glm::vec3& target) {
    PathfindingNode* goal = nullptr;
    float goalDistance = 0.0f;
    for (PathfindingNode* node : nodes) {
        node->cost = node == start ? 0 : Unreached;
        node->parent = nullptr;
        node->visited = false;
        // Of equally near nodes the earlier one stays the goal.
        const float distance = glm::distance(node->position, target);
        if (goal == nullptr || distance < goalDistance) {
            goal = node;
            goalDistance = distance;
        }
    }
    if (goal == nullptr || goal == start) {
        return {};
    }

    start->PropagateCost();

    // Parent links strictly lower the cost, so this walk ends at the start (which has no parent).
    // An unreached goal has no parent either: the path is then the goal alone.
    std::vector<PathfindingNode*> path{goal};
    for (PathfindingNode* node = goal->parent; node != nullptr; node = node->parent) {
        if (node != start) {
            path.push_back(node);
        }
    }
    return path;
}
