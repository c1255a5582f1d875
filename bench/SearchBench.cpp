// The path search on graphs of growing size: the level's 21 nodes, then grids of hundreds and
// thousands, against the search as first written with std::stable_sort. That both do the same
// work is the search's unit test's business (tests/world/PathfindingNodeTest.cpp); this only
// times them.

#include "BenchSupport.h"

#include "world/Level.h"
#include "world/PathfindingNode.h"
#include "world/ReferenceSearch.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Graph {
    std::string name;
    std::vector<PathfindingNode*>
        nodes; // never freed: the benchmarks run to the end of the process
    int start = 0;
    int goal = 0;
};

void RegisterSearch() {
    static std::vector<Graph> graphs;
    graphs.push_back({"level-21", Level::CreateNavigationGraph(), 2, 18});
    const std::vector<std::pair<int, int>> grids =
        bench::Small() ? std::vector<std::pair<int, int>>{{10, 10}, {20, 20}}
                       : std::vector<std::pair<int, int>>{{40, 25}, {100, 100}};
    for (const auto& [width, height] : grids) {
        graphs.push_back({"grid-" + std::to_string(width * height), GridNodes(width, height), 0,
                          width * height - 1});
    }
    for (const Graph& graph : graphs) {
        // The reference sorts its own copy, so the two never share link lists.
        const Graph* copy = new Graph{graph.name, CopyNodes(graph.nodes), graph.start, graph.goal};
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
    // The search recurses once per node it expands: a 10,000-node grid needs a deep stack.
    return bench::RunBenchmarks(argc, argv, true, RegisterSearch);
}
