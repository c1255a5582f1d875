#pragma once
// Every file the scene reads, by its asset path: the one list that the Level, the loaders and the
// start-up's decoding read, that the content generator writes, and that the build, the bad-content
// table and the tests take their paths from. The build reads this header as text
// (tools/CMakeLists.txt takes every quoted path under models/ in it as a file the generator
// writes), so each path is spelled once, here, and in full.

#include <array>
#include <string>
#include <string_view>

// A model of the scene and the texture it wears. The level mesh wears the level's texture whatever
// its own materials say; a character wears the first skin its MD2 file names, which the generator
// writes as it is given here (a user's file may name another).
struct SceneModel {
    std::string_view model;
    std::string_view texture;
};

namespace SceneFiles {

inline constexpr SceneModel Player{"models/monsters/gunner/tris.md2",
                                   "models/monsters/gunner/skin.pcx"};
inline constexpr SceneModel LevelMesh{"models/level/0.obj", "models/level/0.png"};
inline constexpr SceneModel Parasite{"models/monsters/parasite/tris.md2",
                                     "models/monsters/parasite/skin.pcx"};
inline constexpr SceneModel Tank{"models/monsters/tank/tris.md2", "models/monsters/tank/skin.pcx"};

// In the order the Level asks the model cache for them.
inline constexpr std::array<SceneModel, 4> Models{Player, LevelMesh, Parasite, Tank};

// The two programs, in the order the renderer builds them: the scene pass's, then the screen
// pass's.
inline constexpr std::string_view SceneShader = "fullbright";
inline constexpr std::string_view ScreenShader = "flat";
inline constexpr std::array<std::string_view, 2> Shaders{SceneShader, ScreenShader};

// A program's two sources: "shaders/<name>.vs" and "shaders/<name>.fs".
enum class ShaderStage { Vertex, Fragment };
inline std::string ShaderSource(std::string_view name, ShaderStage stage) {
    return "shaders/" + std::string(name) + (stage == ShaderStage::Vertex ? ".vs" : ".fs");
}

} // namespace SceneFiles
