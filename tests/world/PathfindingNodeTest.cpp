#include "world/PathfindingNode.h"
#include "world/OwnedGraph.h"
#include "world/ReferenceSearch.h"

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

namespace {

struct SearchCase {
    const char* name;
    std::optional<std::pair<int, int>> earlierSearch; // start and goal of a search made first
    int start;
    int goal;
    std::vector<int> walkingOrder;
};

TEST(PathSearch, RoutesOnTheLevelGraph) {
    const SearchCase cases[] = {
        {"2 to 18", std::nullopt, 2, 18, {7, 8, 11, 14, 19, 18}},
        {"2 to 16", std::nullopt, 2, 16, {1, 0, 5, 9, 12, 16}},
        // Longer than the 5-link route 19, 18, 17, 16, 12: a cost lowered after a node's expansion
        // only reaches that node's direct neighbours.
        {"14 to 12", std::nullopt, 14, 12, {11, 8, 7, 6, 5, 9, 12}},
        {"18 to 4", std::nullopt, 18, 4, {17, 13, 10, 6, 1, 2, 3, 4}},
        // Node 13 is expanded first at cost 8 (round by 18 and 17); its later cost 4 through 10
        // lowers 17 to 5 only because an expanded node relaxes its links again when re-entered.
        {"2 to 17", std::nullopt, 2, 17, {1, 6, 10, 13, 17}},
        // The first search's sorting persists in the link lists and changes the second route.
        {"18 to 4 after 2 to 18", std::pair{2, 18}, 18, 4, {19, 14, 11, 8, 3, 4}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OwnedGraph graph;
        if (c.earlierSearch) {
            const auto [start, goal] = *c.earlierSearch;
            PathfindingNode::FindPath(graph.nodes, graph[start], graph[goal]->position);
        }
        const auto path =
            PathfindingNode::FindPath(graph.nodes, graph[c.start], graph[c.goal]->position);
        EXPECT_EQ(graph.WalkingOrder(path), c.walkingOrder);
    }
}

TEST(PathSearch, DoesTheSameWorkAsTheStableSortOracle) {
    // The search sorts each expanded link list by insertion, where it was first written with
    // std::stable_sort; the routes depend on that order of work, so both must leave every node
    // the same after each of a few searches in both directions, link order included.
    struct Graph {
        const char* name;
        std::vector<PathfindingNode*> nodes;
        int start;
        int goal;
    };
    Graph graphs[] = {
        {"level", Level::CreateNavigationGraph(), 2, 18},
        {"grid 10x10", GridNodes(10, 10), 0, 99},
        {"grid 40x25", GridNodes(40, 25), 0, 999},
    };
    for (Graph& g : graphs) {
        SCOPED_TRACE(g.name);
        const OwnedGraph ours(g.nodes);
        const OwnedGraph oracle(CopyNodes(ours.nodes));
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            const int from = round % 2 == 0 ? g.start : g.goal;
            const int to = round % 2 == 0 ? g.goal : g.start;
            const auto mine = PathfindingNode::FindPath(ours.nodes, ours[from], ours[to]->position);
            const auto theirs = ReferenceFindPath(oracle.nodes, oracle[from], oracle[to]->position);
            ASSERT_FALSE(mine.empty());
            ASSERT_EQ(ours.WalkingOrder(mine), oracle.WalkingOrder(theirs));
            for (std::size_t n = 0; n < ours.nodes.size(); ++n) {
                const PathfindingNode& a = *ours.nodes[n];
                const PathfindingNode& b = *oracle.nodes[n];
                ASSERT_EQ(a.cost, b.cost) << "node " << n;
                ASSERT_EQ(a.visited, b.visited) << "node " << n;
                ASSERT_EQ(ours.IndexOf(a.parent), oracle.IndexOf(b.parent)) << "node " << n;
                ASSERT_EQ(a.connections.size(), b.connections.size()) << "node " << n;
                for (std::size_t c = 0; c < a.connections.size(); ++c) {
                    ASSERT_EQ(ours.IndexOf(a.connections[c]), oracle.IndexOf(b.connections[c]))
                        << "node " << n << ", link " << c;
                }
            }
        }
    }
}

TEST(PathSearch, ReadBackRouteCanBeLongerThanTheShortest) {
    const OwnedGraph graph;
    const auto path = PathfindingNode::FindPath(graph.nodes, graph[14], graph[12]->position);
    EXPECT_EQ(graph[12]->cost, 7);
    EXPECT_EQ(path.size(), 7u);
    // Every step of the route is a real link, and the route ends next to the start.
    EXPECT_EQ(graph.IndexOf(path.back()->parent), 14);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        EXPECT_EQ(path[i]->parent, path[i + 1]);
        EXPECT_EQ(path[i]->cost, path[i + 1]->cost + 1);
    }
}

TEST(PathSearch, GoalChoice) {
    // From node 2 of the level graph.
    const OwnedGraph graph;
    // Halfway between nodes 0 and 1, nearer to them than to any other: the earlier one wins.
    auto path = PathfindingNode::FindPath(graph.nodes, graph[2], {12.0f, 0.0f, -4.0f});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(graph.IndexOf(path.front()), 0);
    // Nearest to the start itself: no route, and no node is expanded.
    path = PathfindingNode::FindPath(graph.nodes, graph[2], {1.0f, 0.0f, -3.0f});
    EXPECT_TRUE(path.empty());
    for (const PathfindingNode* node : graph.nodes) {
        EXPECT_FALSE(node->visited);
    }
}

TEST(PathSearch, HeightCountsInTheDistance) {
    // Nodes 1 and 2 are 4 units from the target horizontally; node 2 is at the target's height.
    const OwnedGraph graph({{0, 0, -10}, {4, 0, 0}, {-4, 2, 0}}, {{0, 1}, {0, 2}});
    const auto path = PathfindingNode::FindPath(graph.nodes, graph[0], {0.0f, 2.0f, 0.0f});
    EXPECT_EQ(graph.WalkingOrder(path), std::vector<int>{2});
}

TEST(PathSearch, UnreachableGoalIsTheWholePath) {
    const OwnedGraph graph({{0, 0, 0}, {8, 0, 0}, {16, 0, 0}}, {{0, 1}});
    const auto path = PathfindingNode::FindPath(graph.nodes, graph[0], {16.0f, 0.0f, 0.0f});
    EXPECT_EQ(graph.WalkingOrder(path), std::vector<int>{2});
    EXPECT_EQ(graph[2]->cost, PathfindingNode::Unreached);
}

TEST(PathSearch, EmptyNodeListGivesNoPath) {
    PathfindingNode start({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(PathfindingNode::FindPath({}, &start, {5.0f, 0.0f, 5.0f}).empty());
}

TEST(PathSearch, LinkingIgnoresNull) {
    PathfindingNode a({0.0f, 0.0f, 0.0f});
    PathfindingNode b({1.0f, 0.0f, 0.0f});
    a.AddConnection(nullptr);
    PathfindingNode::Connect(&a, nullptr);
    PathfindingNode::Connect(nullptr, &b);
    EXPECT_TRUE(a.connections.empty());
    EXPECT_TRUE(b.connections.empty());
    PathfindingNode::Connect(&a, &b);
    EXPECT_EQ(a.connections, std::vector<PathfindingNode*>{&b});
    EXPECT_EQ(b.connections, std::vector<PathfindingNode*>{&a});
}

// Death tests fork a child process; the wasm build run under node has none to fork.
#if GTEST_HAS_DEATH_TEST
TEST(PathSearchDeathTest, ParentLoopAbortsInEveryBuildType) {
    // A state the search itself never produces: a and b each other's parent.
    PathfindingNode a({0.0f, 0.0f, 0.0f});
    PathfindingNode b({8.0f, 0.0f, 0.0f});
    a.AddConnection(&b);
    a.parent = &b;
    b.parent = &a;
    b.visited = true;
    // The message goes to standard output; send it where the death test looks.
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            a.PropagateCost();
        },
        "Assertion failed: !\\(con == parent && con->parent == this\\), file PathfindingNode");
}
#endif

} // namespace
