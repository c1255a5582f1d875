#pragma once
// The path search as first written, with std::stable_sort: the oracle for the search's order of
// work, which its insertion sort must reproduce exactly (the routes depend on it), and for the
// choice of goal and the route read back. Shared by the search's unit test, which checks the two
// agree, and its benchmark, which times them. Also the graphs they run on.

#include "world/PathfindingNode.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <vector>

inline void ReferencePropagate(PathfindingNode* node) {
    for (PathfindingNode* con : node->connections) {
        if (node->cost + 1 < con->cost) {
            con->cost = node->cost + 1;
            con->parent = node;
        }
    }
    if (node->visited) {
        return;
    }
    node->visited = true;
    std::stable_sort(
        node->connections.begin(), node->connections.end(),
        [](const PathfindingNode* a, const PathfindingNode* b) { return a->cost < b->cost; });
    for (PathfindingNode* con : node->connections) {
        ReferencePropagate(con);
    }
}

// Written from the search's contract, not from its code: every node's search state is reset, the
// goal is the node nearest the target (std::min_element keeps the first of equally near ones, the
// earlier in the list), and the route is read back from the goal along the parent links up to,
// not including, the start.
inline std::vector<PathfindingNode*> ReferenceFindPath(const std::vector<PathfindingNode*>& nodes,
                                                       PathfindingNode* start,
                                                       const glm::vec3& target) {
    for (PathfindingNode* node : nodes) {
        node->cost = PathfindingNode::Unreached;
        node->parent = nullptr;
        node->visited = false;
    }
    if (nodes.empty()) {
        return {};
    }
    start->cost = 0;
    const auto nearer = [&target](const PathfindingNode* a, const PathfindingNode* b) {
        return glm::distance(a->position, target) < glm::distance(b->position, target);
    };
    PathfindingNode* const goal = *std::min_element(nodes.begin(), nodes.end(), nearer);
    if (goal == start) {
        return {};
    }
    ReferencePropagate(start);
    std::vector<PathfindingNode*> route;
    for (PathfindingNode* node = goal; node != nullptr && node != start; node = node->parent) {
        route.push_back(node);
    }
    return route;
}

// A 4-connected grid of width x height nodes 8 units apart, linked row by row (right, then down).
// The caller owns the nodes.
inline std::vector<PathfindingNode*> GridNodes(int width, int height) {
    std::vector<PathfindingNode*> nodes;
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            nodes.push_back(new PathfindingNode(glm::vec3(8.0f * x, 0.0f, 8.0f * z)));
        }
    }
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            PathfindingNode* node = nodes[z * width + x];
            if (x + 1 < width) {
                PathfindingNode::Connect(node, nodes[z * width + x + 1]);
            }
            if (z + 1 < height) {
                PathfindingNode::Connect(node, nodes[(z + 1) * width + x]);
            }
        }
    }
    return nodes;
}

// The same graph again, positions and link order included. The caller owns the nodes.
inline std::vector<PathfindingNode*> CopyNodes(const std::vector<PathfindingNode*>& nodes) {
    std::vector<PathfindingNode*> copy;
    for (const PathfindingNode* node : nodes) {
        copy.push_back(new PathfindingNode(node->position));
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (PathfindingNode* con : nodes[i]->connections) {
            const auto at = std::find(nodes.begin(), nodes.end(), con);
            copy[i]->connections.push_back(copy[static_cast<std::size_t>(at - nodes.begin())]);
        }
    }
    return copy;
}
