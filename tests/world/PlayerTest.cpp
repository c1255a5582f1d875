#include "world/Player.h"

#include "assets/Model.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "world/OwnedGraph.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <utility>

namespace {

// A Model with animations of the given frame counts. The buffer names are never bound: the Player
// only asks how many frames an animation has.
Model ModelWithAnimations(std::initializer_list<std::pair<const char*, int>> counts) {
    Model model;
    for (const auto& [name, count] : counts) {
        model.animations[name] = std::vector<GLuint>(static_cast<std::size_t>(count), 1u);
    }
    return model;
}

glm::vec3 Facing(const Player& player) {
    // The orientation turns the model's forward (-Z) toward the node ahead.
    return -glm::vec3(player.orientation[2]);
}

bool Near(const glm::vec3& a, const glm::vec3& b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

TEST(Player, StandsOnItsStartNode) {
    const OwnedGraph graph;
    Model model = ModelWithAnimations({{"stand", 4}, {"walk", 6}});
    Player player(graph[2], &model);
    EXPECT_EQ(player.position, glm::vec3(0.0f, 0.0f, -4.0f));
    EXPECT_EQ(player.currentNode, graph[2]);
    EXPECT_EQ(player.currentAnimation, "stand");
    EXPECT_EQ(player.currentFrame, 0u);
    EXPECT_EQ(player.speed, 10.0f);
    for (int i = 0; i < 10; ++i) {
        player.Step(0.02f);
    }
    EXPECT_EQ(player.position, glm::vec3(0.0f, 0.0f, -4.0f));
    EXPECT_EQ(player.orientation, glm::mat4(1.0f));
}

TEST(Player, WalksTheSearchedRouteNodeByNode) {
    const OwnedGraph graph;
    Model model = ModelWithAnimations({{"stand", 4}, {"walk", 6}});
    Player player(graph[2], &model);
    player.MoveTo(graph.nodes, graph[18]->position);
    EXPECT_EQ(player.currentAnimation, "walk");
    EXPECT_EQ(player.currentFrame, 0u);

    std::vector<int> reached;
    bool faced = false;
    for (int frame = 0; frame < 10000 && !player.route.empty(); ++frame) {
        const PathfindingNode* before = player.currentNode;
        const PathfindingNode* ahead = player.route.back();
        player.Step(0.02f);
        if (player.currentNode != before) {
            reached.push_back(graph.IndexOf(player.currentNode));
        } else if (!faced) {
            // First step: from node 2 toward node 7, along +Z.
            EXPECT_EQ(graph.IndexOf(ahead), 7);
            EXPECT_TRUE(Near(Facing(player), {0.0f, 0.0f, 1.0f}, 1e-5f));
            faced = true;
        }
        if (!player.route.empty()) {
            EXPECT_EQ(player.currentAnimation, "walk");
        }
    }
    EXPECT_EQ(reached, (std::vector<int>{7, 8, 11, 14, 19, 18}));
    EXPECT_EQ(player.currentAnimation, "stand");
    // Arrival does not snap the position onto the node, and standing moves nothing.
    const glm::vec3 arrived = player.position;
    EXPECT_TRUE(Near(arrived, graph[18]->position, 0.2f));
    player.Step(0.02f);
    EXPECT_EQ(player.position, arrived);
}

TEST(Player, ArrivesShortOfTheNodeAndGoesOnFromThere) {
    const OwnedGraph graph({{0, 0, 0}, {0, 0, 8}, {8, 0, 8}}, {{0, 1}, {1, 2}});
    Model model = ModelWithAnimations({{"walk", 6}});
    Player player(graph[0], &model);
    player.MoveTo(graph.nodes, graph[2]->position);
    ASSERT_EQ(graph.WalkingOrder(player.route), (std::vector<int>{1, 2}));

    int steps = 0;
    while (player.currentNode == graph[0] && steps < 100) {
        const glm::vec3 before = player.position;
        player.Step(0.02f);
        if (player.currentNode == graph[0]) {
            EXPECT_NEAR(glm::length(player.position - before), 0.2f, 1e-5f);
            ++steps;
        }
    }
    // 8 units in steps of 0.2: the arrival window is entered after 39 or 40 steps, depending on
    // single-precision rounding.
    EXPECT_TRUE(steps == 39 || steps == 40) << steps;
    // The same Update walks on toward node 2 from the point where node 1 counted as reached.
    EXPECT_GT(player.position.x, 0.0f);
    EXPECT_LT(player.position.z, 8.0f);
    EXPECT_GT(player.position.z, 7.8f - 1e-4f);
    EXPECT_TRUE(Near(Facing(player), glm::normalize(graph[2]->position - player.position), 1e-5f));
}

TEST(Player, LongFrameOvershootsThenTurnsBack) {
    const OwnedGraph graph({{0, 0, 0}, {0, 0, 8}}, {{0, 1}});
    Model model = ModelWithAnimations({{"walk", 6}});
    Player player(graph[0], &model);
    player.MoveTo(graph.nodes, graph[1]->position);
    // Steps of 0.7 units: 7.7 is short of the window, 8.4 is past it.
    for (int i = 0; i < 12; ++i) {
        player.Step(0.07f);
    }
    EXPECT_NEAR(player.position.z, 8.4f, 1e-4f);
    EXPECT_EQ(player.currentNode, graph[0]);
    // Past the node it already faces back toward it, and the next step walks back.
    EXPECT_TRUE(Near(Facing(player), {0.0f, 0.0f, -1.0f}, 1e-5f));
    player.Step(0.07f);
    EXPECT_NEAR(player.position.z, 7.7f, 1e-4f);
    EXPECT_EQ(player.currentNode, graph[0]);
    EXPECT_EQ(player.route.size(), 1u);
}

TEST(Player, OrderToItsOwnNodeStopsItWhereItIs) {
    const OwnedGraph graph;
    Model model = ModelWithAnimations({{"stand", 4}, {"walk", 6}});
    Player player(graph[2], &model);
    player.MoveTo(graph.nodes, graph[18]->position);
    for (int i = 0; i < 10; ++i) {
        player.Step(0.02f);
    }
    // Between node 2 and node 7, still belonging to node 2.
    player.MoveTo(graph.nodes, {0.5f, 0.0f, -4.5f});
    EXPECT_TRUE(player.route.empty());
    EXPECT_EQ(player.currentAnimation, "walk");
    const glm::vec3 stopped = player.position;
    EXPECT_GT(stopped.z, -4.0f + 1.0f);
    player.Step(0.02f);
    EXPECT_EQ(player.position, stopped);
    // The next order searches from node 2 again.
    player.MoveTo(graph.nodes, graph[3]->position);
    EXPECT_EQ(graph.WalkingOrder(player.route), std::vector<int>{3});
}

TEST(Player, AnimationFrames) {
    struct Case {
        const char* name;
        const char* animation;
        float frameTime;
        std::vector<std::uint32_t> frames; // after each Step
    };
    const Case cases[] = {
        {"four frames wrap", "walk", 0.05f, {1, 2, 3, 0, 1}},
        // 0.02 + 0.02 is exactly 0.04f, which is not past the interval.
        {"strictly past the interval", "walk", 0.02f, {0, 0, 1, 1, 1, 2}},
        {"missing animation", "jump", 0.05f, {0, 0, 0}},
        {"one-frame animation", "stand", 0.05f, {0, 0}},
    };
    Model model = ModelWithAnimations({{"stand", 1}, {"walk", 4}});
    const OwnedGraph graph({{0, 0, 0}}, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player(graph[0], &model);
        player.currentAnimation = c.animation;
        std::vector<std::uint32_t> frames;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            player.Step(c.frameTime);
            frames.push_back(player.currentFrame);
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST(Player, NoAnimationLeavesTheTimerAlone) {
    Model model = ModelWithAnimations({{"walk", 4}});
    const OwnedGraph graph({{0, 0, 0}}, {});
    Player player(graph[0], &model);
    player.currentAnimation = "none";
    player.currentFrame = 2;
    player.Step(0.05f);
    EXPECT_EQ(player.frameTimer, 0.0f);
    EXPECT_EQ(player.currentFrame, 2u);
}

TEST(Player, FrameTimerRunsAcrossAnimationSwitches) {
    const OwnedGraph graph({{0, 0, 0}, {0, 0, 0.5f}}, {{0, 1}});
    Model model = ModelWithAnimations({{"stand", 4}, {"walk", 4}});
    Player player(graph[0], &model);
    player.Step(0.03f);
    player.MoveTo(graph.nodes, graph[1]->position);
    EXPECT_EQ(player.currentAnimation, "walk");
    EXPECT_EQ(player.currentFrame, 0u);
    EXPECT_EQ(player.frameTimer, 0.03f);
    // The 0.03 carried over from standing plus 0.02 passes the interval.
    player.Step(0.02f);
    EXPECT_EQ(player.currentFrame, 1u);
    player.Step(0.02f); // at z = 0.4, timer 0.02
    EXPECT_EQ(player.currentFrame, 1u);
    // Arrival: "stand" from frame 0, and the timer goes on from 0.02.
    player.Step(0.01f);
    EXPECT_EQ(player.currentNode, graph[1]);
    EXPECT_EQ(player.currentAnimation, "stand");
    EXPECT_EQ(player.currentFrame, 0u);
    EXPECT_EQ(player.frameTimer, 0.02f + 0.01f);
    player.Step(0.02f);
    EXPECT_EQ(player.currentFrame, 1u);
}

TEST(Player, UpdateAndMoveToUseTheEngine) {
    Engine& engine = *EngineHolder::Instance().engine;
    // Two graphs: a search re-sorts the links of the graph it runs on.
    const OwnedGraph levelGraph;
    const OwnedGraph ownGraph;
    Model model = ModelWithAnimations({{"walk", 4}});
    Player viaEngine(levelGraph[2], &model);
    Player direct(ownGraph[2], &model);

    std::vector<PathfindingNode*> saved = std::exchange(engine.level.nodes, levelGraph.nodes);
    const float savedDelta = std::exchange(engine.deltaTime, 0.05f);
    viaEngine.MoveTo(levelGraph[16]->position);
    viaEngine.Update();
    engine.level.nodes = std::move(saved);
    engine.deltaTime = savedDelta;

    direct.MoveTo(ownGraph.nodes, ownGraph[16]->position);
    direct.Step(0.05f);
    EXPECT_EQ(levelGraph.WalkingOrder(viaEngine.route), ownGraph.WalkingOrder(direct.route));
    EXPECT_EQ(viaEngine.position, direct.position);
    EXPECT_EQ(viaEngine.currentFrame, 1u);
}

} // namespace
