#include "world/Level.h"

#include "assets/Model.h"
#include "camera/Camera.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "support/ProgramHarness.h"
#include "world/PathfindingNode.h"
#include "world/Player.h"
#include "world/Renderable.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Empty model and texture caches in the Engine for the life of the object. The Models a test's
// Level gets would otherwise stay cached under the scene's paths, and a later test asking for one
// of those paths would be handed them instead of loading its own file.
class OwnCaches {
public:
    OwnCaches() { Swap(); }
    ~OwnCaches() { Swap(); }
    OwnCaches(const OwnCaches&) = delete;
    OwnCaches& operator=(const OwnCaches&) = delete;

private:
    static void Swap() {
        // Never freed, and kept reachable, like the Engine's own caches.
        static ModelCache* const models = new ModelCache();
        static TextureCache* const textures = new TextureCache();
        Engine& engine = *EngineHolder::Instance().engine;
        std::swap(engine.modelCache, *models);
        std::swap(engine.textureCache, *textures);
    }
};

TEST(Level, BuildPlacesTheScene) {
    OpenTestWindow();
    const OwnCaches caches;
    // No content at all: every model fails to load, and the cache still hands out Models.
    const ScopedContentDirectory content;
    // A Level of its own, never freed like the Engine's, so other tests' scenes are untouched.
    static Level* const level = new Level();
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
        const char* modelPath;
        glm::vec3 position;
    };
    const Expected expected[] = {
        {"models/monsters/gunner/tris.md2", {0.0f, 0.0f, -4.0f}},
        {"models/level/0.obj", {0.0f, 0.0f, 0.0f}},
        {"models/monsters/parasite/tris.md2", {15.0f, 0.0f, 0.0f}},
        {"models/monsters/tank/tris.md2", {15.0f, 0.0f, 15.0f}},
    };
    ModelCache& cache = EngineHolder::Instance().engine->modelCache;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].modelPath);
        const Renderable* renderable = level->renderables[i];
        EXPECT_EQ(level->actors[i], renderable);
        ASSERT_NE(renderable->model, nullptr);
        EXPECT_EQ(renderable->model->path, expected[i].modelPath);
        // The one shared Model of that path.
        EXPECT_EQ(renderable->model, cache.Get(expected[i].modelPath));
        EXPECT_EQ(renderable->position, expected[i].position);
        if (i > 0) {
            EXPECT_EQ(renderable->currentAnimation, "none");
        }
    }
}

} // namespace
