// Bad content through the program's own start-up: for each kind of file the program reads (the
// level mesh, its texture, a character model, a character skin, a shader source) and each way a
// real user's copy goes wrong (missing, a directory in its place, empty, noise, cut short, one
// hostile field) or a file system can surprise it (a FIFO, a link to an endless device, a link
// loop, a huge sparse file), a copy of the generated Content with that one file broken, the
// program's StartUp on it, a few of its frames and Escape. Each case asserts the lines printed, in
// order and with their arguments, what became of the broken asset, that every other asset still
// loaded, where the level mesh is intact that the picture is mostly scene rather than clear colour,
// and that Escape still ends the loop. Which header field fires which check is the decoders' own
// tests' business (tests/assets/), which file the reader refuses the reader's (FileBytesTest).

#include "assets/Md2Format.h"
#include "assets/Model.h"
#include "assets/ModelCache.h"
#include "assets/ObjFile.h"
#include "assets/Texture.h"
#include "assets/TextureCache.h"
#include "core/ContentPaths.h"
#include "core/Engine.h"
#include "core/FileBytes.h"
#include "core/FrameLoop.h"
#include "core/Input.h"
#include "fixtures/Md2Builder.h"
#include "fixtures/PcxFixtures.h"
#include "fixtures/PngFixtures.h"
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
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

const std::string LevelMesh = "models/level/0.obj";
const std::string LevelTexture = "models/level/0.png";
const std::string Gunner = "models/monsters/gunner/tris.md2";
const std::string GunnerSkin = "models/monsters/gunner/skin.pcx";
const std::string Parasite = "models/monsters/parasite/tris.md2";
const std::string ParasiteSkin = "models/monsters/parasite/skin.pcx";
const std::string Tank = "models/monsters/tank/tris.md2";
const std::string TankSkin = "models/monsters/tank/skin.pcx";

// The scene's models in Level::Build's order, each with the texture it asks for.
const std::pair<std::string, std::string> SceneModels[] = {
    {Gunner, GunnerSkin}, {LevelMesh, LevelTexture}, {Parasite, ParasiteSkin}, {Tank, TankSkin}};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// --- Ways to break a file ------------------------------------------------------------------

using Mutation = std::function<void(const fs::path&)>;

Mutation Rewrite(std::function<std::string(std::string)> change) {
    return [change](const fs::path& file) { WriteFile(file, change(ReadFile(file))); };
}
Mutation Remove() {
    return [](const fs::path& file) { fs::remove_all(file); };
}
// A directory opens on this platform but does not read: the loaders take it for a file they
// cannot have.
Mutation Directory() {
    return [](const fs::path& file) {
        fs::remove(file);
        fs::create_directory(file);
    };
}
Mutation Empty() {
    return Rewrite([](const std::string&) { return std::string(); });
}
Mutation Replace(std::string bytes) {
    return Rewrite([bytes](const std::string&) { return bytes; });
}
Mutation Half() {
    return Rewrite([](std::string file) {
        file.resize(file.size() / 2);
        return file;
    });
}
// The same length of noise; the seed is fixed so the case is the same on every run.
Mutation Noise() {
    return Rewrite([](std::string file) {
        std::mt19937 random(20240611);
        for (char& c : file) {
            c = static_cast<char>(random() & 0xFF);
        }
        return file;
    });
}
Mutation Append(std::string tail) {
    return Rewrite([tail](const std::string& file) { return file + tail; });
}
// What a file system may hold in a file's place. A FIFO with no writer blocks a plain open for
// ever; a link to /dev/zero reads for ever; a link loop does not open; a sparse file of 30 GiB
// takes no disk but would take 30 GiB of memory.
#if !defined(_WIN32)
Mutation Fifo() {
    return [](const fs::path& file) {
        fs::remove(file);
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << file;
    };
}
Mutation LinkTo(fs::path target) {
    return [target](const fs::path& file) {
        fs::remove(file);
        fs::create_symlink(target, file);
    };
}
Mutation LinkLoop() {
    return [](const fs::path& file) {
        fs::remove(file);
        fs::path other = file;
        other += ".loop";
        fs::create_symlink(other, file);
        fs::create_symlink(file, other);
    };
}
#endif
constexpr std::uintmax_t HugeBytes = std::uintmax_t{30} << 30;
Mutation Huge() {
    return [](const fs::path& file) {
        fs::remove(file);
        WriteFile(file, "");
        fs::resize_file(file, HugeBytes);
    };
}

// One header field of an MD2 or PCX file set to a hostile value.
template <typename Field, typename Value> Mutation SetField(Field field, Value value) {
    return Rewrite([field, value](std::string file) { return WithField(file, field, value); });
}

// Signature and a header claiming 1,000,000 x 1,000,000 RGBA pixels, then nothing.
std::string MillionSquarePng() {
    return PngSignature + PngHeaderChunk(1000000, 1000000, 8, PNG_COLOR_TYPE_RGB_ALPHA);
}

// --- The cases -----------------------------------------------------------------------------

// An expected line. In its arguments "{path}" stands for the broken file's full path and
// "{content}" for the Content directory; "{error}" for a driver's log that reports an error (its
// wording is the driver's), and "{number}" for any decimal number.
struct Expected {
    ConsoleLine line;
    std::vector<std::string> arguments;
};

enum class Outcome {
    Usable,   // a model with triangles to draw, or a texture with an image
    Unusable, // a model with nothing to draw, or a texture without an image
};

struct Case {
    std::string name;
    std::string asset; // relative to Content/; empty for the whole folder
    Mutation mutate;
    std::vector<Expected> printed; // every line of start-up, in order
    Outcome outcome;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// What start-up prints for a good pair of shaders: three empty logs each.
std::vector<Expected> ShaderLogs(const std::string& vertex = "", const std::string& fragment = "",
                                 const std::string& program = "") {
    return {{ConsoleLine::VertexShaderLog, {vertex}},
            {ConsoleLine::FragmentShaderLog, {fragment}},
            {ConsoleLine::ProgramLog, {program}}};
}

// The whole start-up's lines: the scene shader's logs, the screen shader's, then the loads'.
std::vector<Expected> StartUpPrints(std::vector<Expected> loads,
                                    std::vector<Expected> sceneShader = ShaderLogs(),
                                    std::vector<Expected> screenShader = ShaderLogs()) {
    std::vector<Expected> all = std::move(sceneShader);
    all.insert(all.end(), screenShader.begin(), screenShader.end());
    all.insert(all.end(), loads.begin(), loads.end());
    return all;
}

// A file's full path as the program spells it: the Content directory, the platform's separator,
// then the asset path as written (forward slashes and all).
std::string InContent(const std::string& assetPath) {
    return "{content}" + std::string(1, ContentPaths::Separator) + assetPath;
}

Expected WithPath(ConsoleLine line) {
    return {line, {"{path}"}};
}

// The reader's line for a file larger than any content file may be.
Expected TooLarge() {
    return {ConsoleLine::FileTooLarge,
            {"{path}", std::to_string(HugeBytes), std::to_string(FileBytes::MaxBytes)}};
}

// The ways a file system may surprise the program: each is told as `unreadable` would be, but for
// the huge file, which is told by size.
void AddFileSystemCases(
    const Expected& unreadable,
    const std::function<void(const std::string&, Mutation, std::vector<Expected>)>& add) {
#if !defined(_WIN32)
    add("FIFO", Fifo(), {unreadable});
    add("link to /dev/zero", LinkTo("/dev/zero"), {unreadable});
    add("link loop", LinkLoop(), {unreadable});
#endif
    add("30 GiB sparse", Huge(), {TooLarge()});
}

// An OBJ file's one skipped line; where it is depends on the generated mesh.
Expected ObjSkipped(ObjSkip reason) {
    return {ConsoleLine::ObjLineSkipped, {"{path}", "{number}", ObjFile::Describe(reason)}};
}

void AddModelAndTextureCases(std::vector<Case>& cases) {
    struct Kind {
        std::string name;
        std::string asset;
        ConsoleLine unreadable; // missing, or a directory in its place
        std::vector<Expected> empty = {};
        std::vector<Expected> noise = {};
        std::vector<Expected> half = {};
        Outcome halfOutcome = Outcome::Unusable;
        std::string hostileName; // one header field made hostile, or for OBJ one hostile line
        Mutation hostile;
        std::vector<Expected> hostilePrinted;
        Outcome hostileOutcome = Outcome::Unusable;
    };
    const Kind kinds[] = {
        // An empty OBJ reads: it has no faces. Noise holds no line of the subset's kinds. A file
        // cut inside a face loses that face and says so; the faces before it still draw.
        {.name = "obj",
         .asset = LevelMesh,
         .unreadable = ConsoleLine::ModelFileNotFound,
         .half = {ObjSkipped(ObjSkip::CornerForm)},
         .halfOutcome = Outcome::Usable,
         .hostileName = "face index past the end",
         .hostile = Append("f 1/1/1 2/2/2 99999/1/1\n"),
         .hostilePrinted = {ObjSkipped(ObjSkip::IndexPastEnd)},
         .hostileOutcome = Outcome::Usable},
        {.name = "png",
         .asset = LevelTexture,
         .unreadable = ConsoleLine::PngFileUnreadable,
         .empty = {WithPath(ConsoleLine::PngNotValid)},
         .noise = {WithPath(ConsoleLine::PngNotValid)},
         .half = {WithPath(ConsoleLine::PngLibPngFailed)},
         .hostileName = "a million pixels square",
         .hostile = Replace(MillionSquarePng()),
         .hostilePrinted = {WithPath(ConsoleLine::PngLibPngFailed)}},
        {.name = "md2",
         .asset = Parasite,
         .unreadable = ConsoleLine::ModelFileNotFound,
         .empty = {WithPath(ConsoleLine::Md2NotValid)},
         .noise = {WithPath(ConsoleLine::Md2NotValid)},
         .half = {WithPath(ConsoleLine::Md2FrameBlockOutsideFile)},
         .hostileName = "triangle count huge",
         .hostile = SetField(&Md2Format::Header::triangleCount, 0x7FFFFFFF),
         .hostilePrinted = {WithPath(ConsoleLine::Md2TriangleBlockOutsideFile)}},
        {.name = "pcx",
         .asset = GunnerSkin,
         .unreadable = ConsoleLine::PcxFileUnreadable,
         .empty = {WithPath(ConsoleLine::PcxHeaderTruncated)},
         .noise = {WithPath(ConsoleLine::PcxYmaxBelowYmin)},
         .half = {WithPath(ConsoleLine::PcxScanLinesTruncated)},
         .hostileName = "Xmin past Xmax",
         .hostile = SetField(&PcxFormat::Header::xmin, 300),
         .hostilePrinted = {WithPath(ConsoleLine::PcxXmaxBelowXmin)}},
    };
    for (const Kind& k : kinds) {
        const auto add = [&](const std::string& what, Mutation mutate,
                             std::vector<Expected> printed, Outcome outcome) {
            cases.push_back({k.name + " " + what, k.asset, std::move(mutate),
                             StartUpPrints(std::move(printed)), outcome});
        };
        add("missing", Remove(), {WithPath(k.unreadable)}, Outcome::Unusable);
        AddFileSystemCases(WithPath(k.unreadable), [&](const std::string& what, Mutation mutate,
                                                       std::vector<Expected> printed) {
            add(what, std::move(mutate), std::move(printed), Outcome::Unusable);
        });
        add("directory", Directory(), {WithPath(k.unreadable)}, Outcome::Unusable);
        add("empty", Empty(), k.empty, Outcome::Unusable);
        add("noise", Noise(), k.noise, Outcome::Unusable);
        add("cut in half", Half(), k.half, k.halfOutcome);
        add(k.hostileName, k.hostile, k.hostilePrinted, k.hostileOutcome);
    }
}

void AddShaderCases(std::vector<Case>& cases) {
    const auto unreadable = [](const std::string& stage, const std::string& program) {
        return Expected{ConsoleLine::ShaderSourceUnreadable,
                        {InContent("shaders/" + program + stage), program}};
    };
    const auto add = [&](const std::string& name, const std::string& asset, Mutation mutate,
                         std::vector<Expected> printed) {
        cases.push_back(
            {"shader " + name, asset, std::move(mutate), std::move(printed), Outcome::Unusable});
    };
    // A source that cannot be read leaves its program empty; the other shader still builds.
    add("missing", "shaders/fullbright.fs", Remove(),
        StartUpPrints({}, {unreadable(".fs", "fullbright")}));
    add("directory", "shaders/flat.vs", Directory(),
        StartUpPrints({}, ShaderLogs(), {unreadable(".vs", "flat")}));
    AddFileSystemCases(
        unreadable(".fs", "fullbright"),
        [&](const std::string& what, Mutation mutate, std::vector<Expected> printed) {
            add(what, "shaders/fullbright.fs", std::move(mutate),
                StartUpPrints({}, std::move(printed)));
        });
    // Broken sources compile with errors; the logs say so and the program goes on.
    add("empty", "shaders/fullbright.vs", Empty(),
        StartUpPrints({}, ShaderLogs("{error}", "", "{error}")));
    add("noise", "shaders/flat.fs", Noise(),
        StartUpPrints({}, ShaderLogs(), ShaderLogs("", "{error}", "{error}")));
    add("cut short", "shaders/fullbright.fs", Rewrite([](std::string source) {
            source.resize(40);
            return source;
        }),
        StartUpPrints({}, ShaderLogs("", "{error}", "{error}")));
    // Both stages compile, but the fragment stage has no main: the link fails.
    add("without main", "shaders/flat.fs",
        Replace("#version 330 core\nout vec4 colour;\nvoid notMain() { colour = vec4(1.0); }\n"),
        StartUpPrints({}, ShaderLogs(), ShaderLogs("", "", "{error}")));
}

void AddWholeFolder(std::vector<Case>& cases) {
    const auto unreadable = [](const std::string& program, const std::string& stage) {
        return Expected{ConsoleLine::ShaderSourceUnreadable,
                        {InContent("shaders/" + program + stage), program}};
    };
    std::vector<Expected> printed = {unreadable("fullbright", ".vs"),
                                     unreadable("fullbright", ".fs"), unreadable("flat", ".vs"),
                                     unreadable("flat", ".fs")};
    for (const auto& [model, skin] : SceneModels) {
        printed.push_back({ConsoleLine::ModelFileNotFound, {InContent(model)}});
    }
    cases.push_back({"whole Content folder missing", "", Remove(), printed, Outcome::Unusable});
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    AddModelAndTextureCases(cases);
    AddShaderCases(cases);
    AddWholeFolder(cases);
    return cases;
}

// --- The runner ----------------------------------------------------------------------------

std::string Substitute(std::string text, const std::string& token, const std::string& value) {
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size())) {
        text.replace(at, token.size(), value);
    }
    return text;
}

bool NamesAnError(std::string log) {
    std::transform(log.begin(), log.end(), log.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return log.find("error") != std::string::npos;
}

// Whether the printed lines are the expected ones, in order, with the tokens put in.
bool Matches(const std::vector<PrintedLine>& printed, const std::vector<Expected>& expected,
             const fs::path& broken, const fs::path& content) {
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
                same = got == Substitute(Substitute(want, "{path}", broken.string()), "{content}",
                                         content.string());
            }
            if (!same) {
                return false;
            }
        }
    }
    return true;
}

std::string Describe(const std::vector<Expected>& expected) {
    std::string text;
    for (const Expected& e : expected) {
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
    const fs::path broken = c.asset.empty() ? content : content / c.asset;
    c.mutate(broken);

    RecordedConsole console;
    ProgramRun run(directory.root);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(Matches(console.printed, c.printed, broken, content))
        << "printed:\n"
        << testing::PrintToString(console.printed) << "\nexpected:\n"
        << Describe(c.printed);

    // The broken asset, then every other asset of the scene.
    Engine& engine = *run.engine;
    for (const auto& [modelPath, skinPath] : SceneModels) {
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
        const Shader* shader = engine.shaderCache.Get(
            c.asset.find("flat") != std::string::npos ? "flat" : "fullbright");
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
    const bool levelShows = ModelUsable(*engine.modelCache.Get(LevelMesh)) &&
                            c.asset.find("fullbright") == std::string::npos;
    if (levelShows) {
        EXPECT_LT(ClearShare(run.ReadScene()), 0.5)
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

INSTANTIATE_TEST_SUITE_P(Matrix, BadContent, testing::ValuesIn(AllCases()), CaseName);

} // namespace
