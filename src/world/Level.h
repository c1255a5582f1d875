#pragma once
// The world: the actors updated each frame, the renderables drawn each frame, the navigation graph,
// the camera and the player. Filled once by Build() at start-up; nothing is added or removed later.
// Every pointer here is non-owning: what they point to lives until the process ends.

#include <string>
#include <vector>

class Actor;
class Renderable;
class PathfindingNode;
class Camera;
class Player;

class Level {
public:
    // Builds the one scene, which is defined in code; mapPath is not read.
    void Build(const std::string& mapPath);

    // The scene's 21 navigation nodes, created and linked both ways, in node-number order. Needs
    // no GL. The caller owns the nodes (Build keeps them for the life of the process).
    static std::vector<PathfindingNode*> CreateNavigationGraph();

    std::vector<Actor*> actors;           // updated in list order every frame
    std::vector<Renderable*> renderables; // drawn in list order every frame
    std::vector<PathfindingNode*> nodes;  // the navigation graph; order matters to the search
    Camera* camera = nullptr;             // in neither list: updated after every actor
    Player* player = nullptr;             // also in both lists
};
