#include "world/Level.h"

#include "assets/Model.h"
#include "camera/Camera.h"
#include "core/Engine.h"
#include "core/SceneFiles.h"
#include "support/RecordedConsole.h"
#include "support/RecordedProgram.h"
#include "support/ScopedContentDirectory.h"
#include "world/OwnedGraph.h"
#include "world/PathfindingNode.h"
#include "world/Player.h"
#include "world/Renderable.h"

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

TEST(Level, BuildPlacesTheScene) {
    // No content at all: every model fails to load, and the cache still hands out Models.
    const ScopedContentDirectory content;
    RecordedProgram program(content.root);
    program.LoadGl();
    const RecordedConsole quiet;
    Level* const level = &program.engine->level;
    level->Build("maps/0.lvl");

    ASSERT_EQ(level->nodes.size(), 21u);
    ASSERT_EQ(level->actors.size(), 4u);
    ASSERT_EQ(level->renderables.size(), 4u);
    ASSERT_NE(level->player, nullptr);
    ASSERT_NE(level->camera, nullptr);

    const Player* player = level->player;
    EXPECT_EQ(level->actors[0], player);
    EXPECT_EQ(level->renderables[0], player);
    EXPECT_EQ(player->currentNode, level->nodes[2]);
    EXPECT_EQ(player->position, glm::vec3(0.0f, 0.0f, -4.0f));
    EXPECT_EQ(player->currentAnimation, "stand");
    EXPECT_EQ(level->camera->followTarget, player);
    EXPECT_EQ(level->camera->position, glm::vec3(0.0f, 25.0f, 11.0f));

    struct Expected {
        std::string_view modelPath;
        glm::vec3 position;
    };
    const Expected expected[] = {
        {SceneFiles::Player.model, {0.0f, 0.0f, -4.0f}},
        {SceneFiles::LevelMesh.model, {0.0f, 0.0f, 0.0f}},
        {SceneFiles::Parasite.model, {15.0f, 0.0f, 0.0f}},
        {SceneFiles::Tank.model, {15.0f, 0.0f, 15.0f}},
    };
    ModelCache& cache = program.engine->modelCache;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].modelPath);
        const Renderable* renderable = level->renderables[i];
        EXPECT_EQ(level->actors[i], renderable);
        ASSERT_NE(renderable->model, nullptr);
        EXPECT_EQ(renderable->model->path, expected[i].modelPath);
        // The one shared Model of that path.
        EXPECT_EQ(renderable->model, cache.Get(std::string(expected[i].modelPath)));
        EXPECT_EQ(renderable->position, expected[i].position);
        if (i > 0) {
            EXPECT_EQ(renderable->currentAnimation, "none");
        }
    }
}

} // namespace
