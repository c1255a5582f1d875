#include "world/Player.h"

#include "assets/Model.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "world/OwnedGraph.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <cstring>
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

TEST(Player, AStepThatWouldPassTheNodeEndsOnIt) {
    struct Case {
        float frameTime;
        int stepsToLand; // the last one is shorter than the others
    };
    const Case cases[] = {
        {0.07f, 12}, // 0.7 per step: 7.7 after 11, then 0.3 left
        // 0.5 per step lands exactly on the node after 16, where the direction to the node is
        // undefined: the player must keep facing the way it walked.
        {0.05f, 16},
        {2.0f, 1}, // 20 units in one step
    };
    const OwnedGraph graph({{0, 0, 0}, {0, 0, 8}}, {{0, 1}});
    Model model = ModelWithAnimations({{"stand", 4}, {"walk", 6}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameTime);
        Player player(graph[0], &model);
        player.MoveTo(graph.nodes, graph[1]->position);
        for (int step = 1; step < c.stepsToLand; ++step) {
            player.Step(c.frameTime);
            EXPECT_LT(player.position.z, 8.0f - Player::ArrivalDistance);
        }
        player.Step(c.frameTime);
        EXPECT_EQ(player.position, graph[1]->position);
        EXPECT_TRUE(Near(Facing(player), {0.0f, 0.0f, 1.0f}, 1e-5f));
        // Landing is not arriving: the next Update takes the node and stands on it.
        EXPECT_EQ(player.currentNode, graph[0]);
        player.Step(c.frameTime);
        EXPECT_EQ(player.currentNode, graph[1]);
        EXPECT_TRUE(player.route.empty());
        EXPECT_EQ(player.currentAnimation, "stand");
        EXPECT_EQ(player.position, graph[1]->position);
        EXPECT_TRUE(Near(Facing(player), {0.0f, 0.0f, 1.0f}, 1e-5f));
    }
}

bool Finite(const glm::mat4& matrix) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            if (!std::isfinite(matrix[column][row])) {
                return false;
            }
        }
    }
    return true;
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(Player, EveryWalkOfTheLevelEndsOnItsGoalAtAnyFrameTime) {
    // Below 25 frames per second a step could once carry the player out of the arrival window on
    // the far side of a node and back again for ever. Every start, every goal, each frame time.
    const float frameTimes[] = {0.016f, 0.03f, 0.045f, 0.06f, 0.1f, 0.5f, 2.0f};
    Model model = ModelWithAnimations({{"stand", 4}, {"walk", 6}});
    for (const float frameTime : frameTimes) {
        SCOPED_TRACE(frameTime);
        const OwnedGraph graph;
        const float stride = 10.0f * frameTime;
        int failures = 0;
        for (int start = 0; start < static_cast<int>(graph.nodes.size()); ++start) {
            for (int goal = 0; goal < static_cast<int>(graph.nodes.size()); ++goal) {
                if (goal == start) {
                    continue;
                }
                Player player(graph[start], &model);
                player.MoveTo(graph.nodes, graph[goal]->position);
                ASSERT_FALSE(player.route.empty());
                // Each leg takes at most its length (plus the arrival window left over from the
                // leg before, on either side) in whole steps; the arrival at the goal takes one
                // Update more.
                int bound = 1;
                glm::vec3 from = player.position;
                for (auto next = player.route.rbegin(); next != player.route.rend(); ++next) {
                    const float leg = glm::length((*next)->position - from);
                    bound += static_cast<int>(
                                 std::ceil((leg + 2.0f * Player::ArrivalDistance) / stride)) +
                             1;
                    from = (*next)->position;
                }
                int frames = 0;
                bool sound = true;
                while (!player.route.empty() && frames <= bound) {
                    player.Step(frameTime);
                    sound = sound && Finite(player.position) && Finite(player.orientation);
                    ++frames;
                }
                const bool done =
                    player.route.empty() && player.currentNode == graph[goal] &&
                    player.currentAnimation == "stand" &&
                    Near(player.position, graph[goal]->position, Player::ArrivalDistance) &&
                    frames <= bound && sound;
                if (!done && ++failures <= 3) {
                    ADD_FAILURE() << "from node " << start << " to node " << goal << ": " << frames
                                  << " frames (bound " << bound << "), at node "
                                  << graph.IndexOf(player.currentNode) << ", "
                                  << player.route.size() << " nodes left, "
                                  << (sound ? "finite" : "NaN or infinite") << " position and "
                                  << "orientation";
                }
            }
        }
        EXPECT_EQ(failures, 0);
    }
}

TEST(Player, ShortStepsMoveExactlyAsTheStraightStepFormula) {
    // Steps shorter than the arrival window never reach a node, so the walk is the plain formula:
    // position += speed * ((d / length(d)) * frameTime), facing the node from the new position.
    // Replayed beside the Player over every walk of the level, bit for bit.
    const float frameTimes[] = {1.0f / 144.0f, 0.016f, 0.0199f};
    Model model = ModelWithAnimations({{"stand", 4}, {"walk", 6}});
    for (const float frameTime : frameTimes) {
        SCOPED_TRACE(frameTime);
        const OwnedGraph graph;
        int mismatches = 0;
        for (int start = 0; start < static_cast<int>(graph.nodes.size()); ++start) {
            for (int goal = 0; goal < static_cast<int>(graph.nodes.size()); ++goal) {
                Player player(graph[start], &model);
                player.MoveTo(graph.nodes, graph[goal]->position);
                std::vector<PathfindingNode*> route = player.route;
                glm::vec3 position = player.position;
                glm::mat4 orientation = player.orientation;
                for (int frame = 0; frame < 10000 && !route.empty(); ++frame) {
                    const glm::vec3 left = route.back()->position - position;
                    if (std::fabs(left.x) < 0.2f && std::fabs(left.y) < 0.2f &&
                        std::fabs(left.z) < 0.2f) {
                        route.pop_back();
                    }
                    if (!route.empty()) {
                        const glm::vec3 ahead = route.back()->position;
                        const glm::vec3 toward = ahead - position;
                        position += 10.0f * ((toward / glm::length(toward)) * frameTime);
                        orientation =
                            glm::inverse(glm::lookAt(position, ahead, glm::vec3(0.0f, 1.0f, 0.0f)));
                    }
                    player.Step(frameTime);
                    const bool same =
                        std::memcmp(&player.position, &position, sizeof position) == 0 &&
                        std::memcmp(&player.orientation, &orientation, sizeof orientation) == 0 &&
                        player.route.size() == route.size();
                    if (!same) {
                        if (++mismatches <= 3) {
                            ADD_FAILURE() << "from node " << start << " to node " << goal
                                          << ", frame " << frame;
                        }
                        break;
                    }
                }
                EXPECT_TRUE(route.empty());
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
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
