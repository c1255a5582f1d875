// The path search on graphs of growing size, against the search as first written with
// std::stable_sort. Before it is timed, every graph is searched by both and the work they did must
// agree, or the run stops. Names are "Search/graph/implementation"; bench/format_table.py turns the
// JSON into the table.

#include "BenchSupport.h"

#include "world/Level.h"
#include "world/PathfindingNode.h"

#include <benchmark/benchmark.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using bench::Fail;

// The search as first written, with std::stable_sort: the oracle for the order of work. Kept on
// a node's own fields so that it runs over the same graph type.
void ReferencePropagate(PathfindingNode* node) {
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

std::vector<PathfindingNode*> ReferenceFindPath(const std::vector<PathfindingNode*>& nodes,
                                                PathfindingNode* start, const glm::vec3& target) {
    PathfindingNode* goal = nullptr;
    float goalDistance = 0.0f;
    for (PathfindingNode* node : nodes) {
        node->cost = node == start ? 0 : PathfindingNode::Unreached;
        node->parent = nullptr;
        node->visited = false;
        const float distance = glm::distance(node->position, target);
        if (goal == nullptr || distance < goalDistance) {
            goal = node;
            goalDistance = distance;
        }
    }
    if (goal == nullptr || goal == start) {
        return {};
    }
    ReferencePropagate(start);
    std::vector<PathfindingNode*> path{goal};
    for (PathfindingNode* node = goal->parent; node != nullptr; node = node->parent) {
        if (node != start) {
            path.push_back(node);
        }
    }
    return path;
}

struct Graph {
    std::string name;
    std::vector<PathfindingNode*> nodes; // owned for the life of the process
    int start = 0;
    int goal = 0;
};

// A 4-connected grid of width x height nodes 8 units apart, linked row by row (right, then down).
Graph Grid(int width, int height) {
    Graph graph{"grid-" + std::to_string(width * height), {}, 0, width * height - 1};
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            graph.nodes.push_back(new PathfindingNode(glm::vec3(8.0f * x, 0.0f, 8.0f * z)));
        }
    }
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            PathfindingNode* node = graph.nodes[z * width + x];
            if (x + 1 < width) {
                PathfindingNode::Connect(node, graph.nodes[z * width + x + 1]);
            }
            if (z + 1 < height) {
                PathfindingNode::Connect(node, graph.nodes[(z + 1) * width + x]);
            }
        }
    }
    return graph;
}

Graph LevelGraph() {
    return {"level-21", Level::CreateNavigationGraph(), 2, 18};
}

Graph Copy(const Graph& graph) {
    Graph copy = graph;
    for (PathfindingNode*& node : copy.nodes) {
        node = new PathfindingNode(node->position);
    }
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        for (PathfindingNode* con : graph.nodes[i]->connections) {
            const auto at = std::find(graph.nodes.begin(), graph.nodes.end(), con);
            copy.nodes[i]->connections.push_back(copy.nodes[at - graph.nodes.begin()]);
        }
    }
    return copy;
}

// Ours and the reference must do the same work: after each of a few searches in both directions
// every node's cost, parent and link order agree, and so does the path.
void CheckSearch(const Graph& ours, const Graph& reference) {
    const auto index = [](const Graph& g, const PathfindingNode* node) {
        return node == nullptr ? -1
                               : static_cast<int>(std::find(g.nodes.begin(), g.nodes.end(), node) -
                                                  g.nodes.begin());
    };
    for (int round = 0; round < 4; ++round) {
        const int from = round % 2 == 0 ? ours.start : ours.goal;
        const int to = round % 2 == 0 ? ours.goal : ours.start;
        const auto mine =
            PathfindingNode::FindPath(ours.nodes, ours.nodes[from], ours.nodes[to]->position);
        const auto theirs = ReferenceFindPath(reference.nodes, reference.nodes[from],
                                              reference.nodes[to]->position);
        bool same = mine.size() == theirs.size() && !mine.empty();
        for (std::size_t k = 0; same && k < mine.size(); ++k) {
            same = index(ours, mine[k]) == index(reference, theirs[k]);
        }
        for (std::size_t n = 0; same && n < ours.nodes.size(); ++n) {
            const PathfindingNode& a = *ours.nodes[n];
            const PathfindingNode& b = *reference.nodes[n];
            same = a.cost == b.cost && a.visited == b.visited &&
                   index(ours, a.parent) == index(reference, b.parent) &&
                   a.connections.size() == b.connections.size();
            for (std::size_t c = 0; same && c < a.connections.size(); ++c) {
                same = index(ours, a.connections[c]) == index(reference, b.connections[c]);
            }
        }
        if (!same) {
            Fail("search %s, round %d: ours and the reference did different work\n",
                 ours.name.c_str(), round);
        }
    }
}

void RegisterSearch() {
    static std::vector<Graph> graphs;
    graphs.push_back(LevelGraph());
    if (bench::Small()) {
        graphs.push_back(Grid(10, 10));
        graphs.push_back(Grid(20, 20));
    } else {
        graphs.push_back(Grid(40, 25));
        graphs.push_back(Grid(100, 100));
    }
    for (const Graph& graph : graphs) {
        CheckSearch(graph, Copy(graph));
        const Graph* copy = new Graph(Copy(graph)); // lives for the process, as the graphs do
        for (const bool reference : {false, true}) {
            const Graph* g = reference ? copy : &graph;
            benchmark::RegisterBenchmark(
                ("Search/" + graph.name + (reference ? "/reference-stable_sort" : "/ours")).c_str(),
                [g, reference](benchmark::State& state) {
                    PathfindingNode* start = g->nodes[g->start];
                    const glm::vec3 target = g->nodes[g->goal]->position;
                    for (auto _ : state) {
                        auto path = reference ? ReferenceFindPath(g->nodes, start, target)
                                              : PathfindingNode::FindPath(g->nodes, start, target);
                        benchmark::DoNotOptimize(path.data());
                    }
                    state.counters["nodes"] = static_cast<double>(g->nodes.size());
                })
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, true, [] { RegisterSearch(); });
}
