#include "world/Level.h"

#include "assets/Model.h"
#include "camera/Camera.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "support/GlContext.h"
#include "world/PathfindingNode.h"
#include "world/Player.h"
#include "world/Renderable.h"

#include <gtest/gtest.h>

namespace {

TEST(Level, BuildPlacesTheScene) {
    OpenTestWindow();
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
