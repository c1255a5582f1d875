#pragma once
// Test helper: a navigation graph that the test owns and frees, either the Level's 21-node graph
// or a small one built by hand.

#include "world/Level.h"
#include "world/PathfindingNode.h"

#include <initializer_list>
#include <utility>
#include <vector>

struct OwnedGraph {
    // The Level's graph, freshly linked.
    OwnedGraph() : nodes(Level::CreateNavigationGraph()) {}
    // Nodes made elsewhere, now owned here.
    explicit OwnedGraph(std::vector<PathfindingNode*> adopted) : nodes(std::move(adopted)) {}
    // Nodes at the given positions, linked both ways by the given pairs of indices.
    OwnedGraph(std::initializer_list<glm::vec3> positions,
               std::initializer_list<std::pair<int, int>> links) {
        for (const glm::vec3& at : positions) {
            nodes.push_back(new PathfindingNode(at));
        }
        for (const auto& [a, b] : links) {
            PathfindingNode::Connect(nodes[a], nodes[b]);
        }
    }
    ~OwnedGraph() {
        for (PathfindingNode* node : nodes) {
            delete node;
        }
    }
    OwnedGraph(const OwnedGraph&) = delete;
    OwnedGraph& operator=(const OwnedGraph&) = delete;

    PathfindingNode* operator[](int index) const { return nodes[index]; }

    // Node numbers of a path, in walking order (the search stores the goal first).
    std::vector<int> WalkingOrder(const std::vector<PathfindingNode*>& path) const {
        std::vector<int> order;
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            order.push_back(IndexOf(*it));
        }
        return order;
    }

    int IndexOf(const PathfindingNode* node) const {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i] == node) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::vector<PathfindingNode*> nodes;
};
