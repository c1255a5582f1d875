#include "world/Level.h"

#include "assets/ModelCache.h"
#include "camera/Camera.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/SceneFiles.h"
#include "world/PathfindingNode.h"
#include "world/Player.h"
#include "world/Renderable.h"

#include <array>
#include <utility>

namespace {

// The nodes on an 8-unit grid: x from +16 down to -16, z from -4 up to 28, all on the ground.
const std::array<glm::vec3, 21> NodePositions{{
    {16, 0, -4}, {8, 0, -4}, {0, 0, -4},  {-8, 0, -4},  {-16, 0, -4}, // 0-4
    {16, 0, 4},  {8, 0, 4},  {0, 0, 4},   {-8, 0, 4},                 // 5-8
    {16, 0, 12}, {8, 0, 12}, {-8, 0, 12},                             // 9-11
    {16, 0, 20}, {8, 0, 20}, {-8, 0, 20}, {-16, 0, 20},               // 12-15
    {16, 0, 28}, {8, 0, 28}, {0, 0, 28},  {-8, 0, 28},  {-16, 0, 28}, // 16-20
}};

// Every pair of nodes 8 units apart, in linking order. The order fixes each node's link list, and
// the path search's routes depend on it.
constexpr std::array<std::pair<int, int>, 28> Links{{
    {0, 1},   {1, 2},   {2, 3},   {3, 4},   {0, 5},   {1, 6},   {2, 7},
    {3, 8},   {5, 6},   {6, 7},   {7, 8},   {5, 9},   {6, 10},  {8, 11},
    {9, 10},  {9, 12},  {10, 13}, {11, 14}, {12, 13}, {14, 15}, {12, 16},
    {13, 17}, {14, 19}, {15, 20}, {16, 17}, {17, 18}, {18, 19}, {19, 20},
}};

constexpr int StartNode = 2;

} // namespace

std::vector<PathfindingNode*> Level::CreateNavigationGraph() {
    std::vector<PathfindingNode*> graph;
    graph.reserve(NodePositions.size());
    for (const glm::vec3& at : NodePositions) {
        graph.push_back(new PathfindingNode(at));
    }
    for (const auto& [a, b] : Links) {
        PathfindingNode::Connect(graph[a], graph[b]);
    }
    return graph;
}

void Level::Build(const std::string& /*mapPath*/) {
    // The scene is defined here in code; no map file exists or is read.
    const std::vector<PathfindingNode*> graph = CreateNavigationGraph();
    nodes.insert(nodes.end(), graph.begin(), graph.end());

    ModelCache& models = EngineHolder::Instance().engine->modelCache;

    player = new Player(graph[StartNode], models.Get(std::string(SceneFiles::Player.model)));
    actors.push_back(player);
    renderables.push_back(player);

    camera = new Camera(player);

    // The level mesh and the two monsters never move or animate.
    const std::pair<SceneModel, glm::vec3> scenery[] = {
        {SceneFiles::LevelMesh, {0.0f, 0.0f, 0.0f}},
        {SceneFiles::Parasite, {15.0f, 0.0f, 0.0f}},
        {SceneFiles::Tank, {15.0f, 0.0f, 15.0f}},
    };
    for (const auto& [files, at] : scenery) {
        auto* renderable = new Renderable(at, models.Get(std::string(files.model)));
        actors.push_back(renderable);
        renderables.push_back(renderable);
    }
}
