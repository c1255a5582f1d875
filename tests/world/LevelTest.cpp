#include "world/Level.h"

#include "world/OwnedGraph.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(LevelGraph, NodesAndLinksInBuildOrder) {
    const OwnedGraph graph;
    ASSERT_EQ(graph.nodes.size(), 21u);

    struct Row {
        glm::vec3 position;
        std::vector<int> connections;
    };
    const Row rows[21] = {
        {{16, 0, -4}, {1, 5}},      {{8, 0, -4}, {0, 2, 6}},     {{0, 0, -4}, {1, 3, 7}},
        {{-8, 0, -4}, {2, 4, 8}},   {{-16, 0, -4}, {3}},         {{16, 0, 4}, {0, 6, 9}},
        {{8, 0, 4}, {1, 5, 7, 10}}, {{0, 0, 4}, {2, 6, 8}},      {{-8, 0, 4}, {3, 7, 11}},
        {{16, 0, 12}, {5, 10, 12}}, {{8, 0, 12}, {6, 9, 13}},    {{-8, 0, 12}, {8, 14}},
        {{16, 0, 20}, {9, 13, 16}}, {{8, 0, 20}, {10, 12, 17}},  {{-8, 0, 20}, {11, 15, 19}},
        {{-16, 0, 20}, {14, 20}},   {{16, 0, 28}, {12, 17}},     {{8, 0, 28}, {13, 16, 18}},
        {{0, 0, 28}, {17, 19}},     {{-8, 0, 28}, {14, 18, 20}}, {{-16, 0, 28}, {15, 19}},
    };
    std::size_t entries = 0;
    int fourLinks = 0;
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        const PathfindingNode* node = graph[i];
        EXPECT_EQ(node->position, rows[i].position);
        std::vector<int> connections;
        for (const PathfindingNode* other : node->connections) {
            connections.push_back(graph.IndexOf(other));
            // Two-way, and exactly the nodes 8 units away.
            EXPECT_EQ(std::count(other->connections.begin(), other->connections.end(), node), 1);
            EXPECT_EQ(glm::distance(node->position, other->position), 8.0f);
        }
        EXPECT_EQ(connections, rows[i].connections);
        EXPECT_EQ(node->parent, nullptr);
        EXPECT_EQ(node->cost, 0);
        EXPECT_FALSE(node->visited);
        entries += node->connections.size();
        fourLinks += node->connections.size() == 4;
    }
    EXPECT_EQ(entries, 56u);
    EXPECT_EQ(fourLinks, 1);
}

} // namespace
