// Bad content through the program's own start-up, for every case of the one bad-content table
// (tools/badcontent): each file the program reads (the level mesh, its texture, a character model,
// a character skin, a shader source) broken in each way a user's copy goes wrong (missing, a
// directory in its place, empty, noise, cut short, one hostile field) or a file system can surprise
// it (a FIFO, a link to an endless device, a link loop, a huge sparse file, a skin that leads out
// of Content). For each, a copy of the generated Content broken so, the program's StartUp on it, a
// few of its frames and Escape. Each case asserts the lines printed, in order and with their
// arguments, what became of the broken asset, that every other asset still loaded, where the level
// mesh is intact that the picture is mostly scene rather than clear colour, and that Escape still
// ends the loop. Which header field fires which check is the decoders' own tests' business
// (tests/assets/), which file the reader refuses the reader's (FileBytesTest).

#include "assets/Model.h"
#include "assets/ModelCache.h"
#include "assets/Texture.h"
#include "assets/TextureCache.h"
#include "badcontent/BadContent.h"
#include "core/ContentPaths.h"
#include "core/Engine.h"
#include "core/FrameLoop.h"
#include "core/Input.h"
#include "core/SceneFiles.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "render/ShaderCache.h"
#include "support/ProgramHarness.h"
#include "support/RecordedConsole.h"
#include "world/Player.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using badcontent::Case;
using badcontent::ExpectedLine;
using badcontent::Outcome;

// Named for gtest's parameter printer, which looks in the type's namespace.
namespace badcontent {
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}
} // namespace badcontent

namespace {

namespace fs = std::filesystem;

const std::string LevelMesh(SceneFiles::LevelMesh.model);

// The cases this system can hold: no FIFO or symbolic link on Windows.
std::vector<Case> MatrixCases() {
    std::vector<Case> cases;
    for (const Case& c : badcontent::Cases()) {
#if defined(_WIN32)
        if (c.posixOnly) {
            continue;
        }
#endif
        if ((c.layers & badcontent::GlMatrix) != 0) {
            cases.push_back(c);
        }
    }
    return cases;
}

// --- The runner ----------------------------------------------------------------------------

bool NamesAnError(std::string log) {
    std::transform(log.begin(), log.end(), log.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return log.find("error") != std::string::npos;
}

// Whether the printed lines are the expected ones, in order, with the tokens put in.
bool Matches(const std::vector<PrintedLine>& printed, const Case& c,
             const std::string& contentPrefix) {
    const std::vector<ExpectedLine>& expected = c.printed;
    if (printed.size() != expected.size()) {
        return false;
    }
    for (std::size_t i = 0; i < printed.size(); ++i) {
        if (printed[i].line != expected[i].line ||
            printed[i].arguments.size() != expected[i].arguments.size()) {
            return false;
        }
        for (std::size_t a = 0; a < printed[i].arguments.size(); ++a) {
            const std::string& want = expected[i].arguments[a];
            const std::string& got = printed[i].arguments[a];
            bool same = false;
            if (want == "{error}") {
                same = NamesAnError(got);
            } else if (want == "{number}") {
                same = !got.empty() && std::all_of(got.begin(), got.end(), [](unsigned char c) {
                    return std::isdigit(c) != 0;
                });
            } else {
                same = got == badcontent::Substituted(want, c, contentPrefix);
            }
            if (!same) {
                return false;
            }
        }
    }
    return true;
}

std::string Describe(const std::vector<ExpectedLine>& expected) {
    std::string text;
    for (const ExpectedLine& e : expected) {
        text += std::string(ConsoleName(e.line)) + "(";
        for (const std::string& argument : e.arguments) {
            text += "\"" + argument + "\" ";
        }
        text += ")\n";
    }
    return text;
}

bool ModelUsable(const Model& model) {
    return !model.animations.empty() && model.vertexCount > 0;
}
bool TextureUsable(const Texture& texture) {
    return texture.id != 0 && texture.format != 0 && texture.width > 0 && texture.height > 0;
}

class BadContent : public testing::TestWithParam<Case> {};

TEST_P(BadContent, LoadsWhatItCanSaysWhatItCannotAndDraws) {
    const Case& c = GetParam();
    const fs::path generated = BuiltContent();
    ASSERT_TRUE(fs::exists(generated / LevelMesh))
        << "no generated content beside the test binary: build the content_models target";

    const ScopedContentDirectory directory;
    // Extensions are cut at the last "." of the full path: the expected lines assume none before.
    ASSERT_EQ(directory.root.string().find('.'), std::string::npos) << directory.root;
    const fs::path content = directory.root / "Content";
    fs::copy(generated, content,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    badcontent::Break(c, content);
    // The Content folder as the program spells it, with the separator it joins after it.
    const std::string contentPrefix = content.string() + ContentPaths::Separator;

    RecordedConsole console;
    ProgramRun run(directory.root);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(Matches(console.printed, c, contentPrefix))
        << "printed:\n"
        << testing::PrintToString(console.printed) << "\nexpected:\n"
        << Describe(c.printed);

    // The broken asset, then every other asset of the scene.
    Engine& engine = *run.engine;
    for (const SceneModel& files : SceneFiles::Models) {
        const std::string modelPath(files.model);
        const std::string skinPath(files.texture);
        SCOPED_TRACE(modelPath);
        Model* model = engine.modelCache.Get(modelPath);
        if (modelPath == c.asset) {
            EXPECT_EQ(ModelUsable(*model), c.outcome == Outcome::Usable);
        } else if (!c.asset.empty()) {
            EXPECT_TRUE(ModelUsable(*model));
            ASSERT_NE(model->texture, nullptr);
            if (skinPath == c.asset) {
                EXPECT_EQ(model->texture->path, c.asset) << "the broken texture was not asked for";
                EXPECT_EQ(TextureUsable(*model->texture), c.outcome == Outcome::Usable);
            } else {
                EXPECT_TRUE(TextureUsable(*model->texture));
            }
        }
    }
    if (c.asset.rfind("shaders/", 0) == 0) {
        const Shader* shader = engine.shaderCache.Get(std::string(
            c.asset.find(SceneFiles::ScreenShader) != std::string::npos ? SceneFiles::ScreenShader
                                                                        : SceneFiles::SceneShader));
        const std::vector<ConsoleLine> lines = console.Lines();
        const bool unread = std::any_of(lines.begin(), lines.end(), [](ConsoleLine line) {
            return line == ConsoleLine::ShaderSourceUnreadable || line == ConsoleLine::FileTooLarge;
        });
        EXPECT_EQ(shader->program == 0, unread);
    }

    // The frames go on whatever failed: a missing texture draws as name 0, a model without
    // frames is skipped, a broken program leaves the pass with whatever program was current. A
    // move order after the first frame sends the player walking, as a click would.
    console.Clear();
    run.Frames(1, 0.05f);
    engine.level.player->MoveTo(glm::vec3(8.0f, 0.0f, 4.0f));
    run.Frames(3, 0.05f);
    EXPECT_TRUE(console.printed.empty()) << "frames print nothing";
    // Only a broken program makes the draws themselves GL errors.
    if (c.asset.rfind("shaders/", 0) != 0 && !c.asset.empty()) {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    const GLuint sceneProgram =
        engine.shaderCache.Get(std::string(SceneFiles::SceneShader))->program;
    GLint linked = GL_FALSE;
    if (sceneProgram != 0) {
        glGetProgramiv(sceneProgram, GL_LINK_STATUS, &linked);
    }
    const bool levelShows = ModelUsable(*engine.modelCache.Get(LevelMesh)) && linked == GL_TRUE;
    // What the table tells the layers that only see the picture.
    EXPECT_EQ(badcontent::LevelShows(c), levelShows);
    if (levelShows) {
        EXPECT_LT(ClearShare(run.ReadScene()), MostlySceneClearShare)
            << "the offscreen picture is mostly clear colour";
    }

    // Escape ends the loop after the frame it was pressed in, as in a good start.
    ASSERT_FALSE(ShouldClose());
    KeyCallback(engine.display.renderer->window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    run.Frames(1, 0.05f);
    EXPECT_TRUE(ShouldClose());
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (char c : info.param.name) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Matrix, BadContent, testing::ValuesIn(MatrixCases()), CaseName);

} // namespace
