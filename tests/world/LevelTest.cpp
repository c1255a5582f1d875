#include "world/Level.h"

#include "world/OwnedGraph.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The graph as the path search meets it: each node's links are the nodes one 8-unit cell away,
// both ways and each once, listed in build order (the order in which the search tries them, which
// fixes its routes); a node in the middle of the floor has four, one at a wall fewer.
TEST(LevelGraph, LinksJoinExactlyTheNodesOneCellApartInBuildOrder) {
    const OwnedGraph graph;
    ASSERT_EQ(graph.nodes.size(), 21u);
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        SCOPED_TRACE(i);
        const PathfindingNode* node = graph.nodes[i];
        EXPECT_EQ(node->position.y, 0.0f);
        EXPECT_EQ(node->parent, nullptr);
        EXPECT_EQ(node->cost, 0);
        EXPECT_FALSE(node->visited);
        std::vector<int> oneCellAway;
        for (std::size_t j = 0; j < graph.nodes.size(); ++j) {
            EXPECT_TRUE(j == i || node->position != graph.nodes[j]->position) << "twice at " << j;
            if (glm::distance(node->position, graph.nodes[j]->position) == 8.0f) {
                oneCellAway.push_back(static_cast<int>(j));
            }
        }
        std::vector<int> linked;
        for (const PathfindingNode* other : node->connections) {
            linked.push_back(graph.IndexOf(other));
        }
        EXPECT_EQ(linked, oneCellAway);
    }
}

// From the start every node can be reached, so every click has a route.
TEST(LevelGraph, EveryNodeIsReachable) {
    const OwnedGraph graph;
    std::vector<const PathfindingNode*> reached = {graph[0]};
    for (std::size_t next = 0; next < reached.size(); ++next) {
        for (const PathfindingNode* other : reached[next]->connections) {
            if (std::find(reached.begin(), reached.end(), other) == reached.end()) {
                reached.push_back(other);
            }
        }
    }
    EXPECT_EQ(reached.size(), graph.nodes.size());
}

} // namespace
