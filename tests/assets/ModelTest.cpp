// Models without a window: the cache's contract, what each loader makes of its file and says, and
// what the upload hands GL, recorded (support/RecordingGl.h). What a real driver makes of the
// uploads is tests/assets/ModelGlTest.cpp's.

#include "assets/Model.h"
#include "assets/Md2Format.h"
#include "assets/ModelCache.h"
#include "assets/ObjFile.h"
#include "assets/Texture.h"
#include "assets/TextureCache.h"
#include "core/Engine.h"
#include "core/SceneFiles.h"
#include "fixtures/Md2Builder.h"
#include "fixtures/PcxFixtures.h"
#include "fixtures/RefusedMemory.h"
#include "fixtures/SmallScene.h"
#include "support/RecordedConsole.h"
#include "support/RecordedProgram.h"
#include "support/ScopedContentDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string& Triangle = smallscene::LevelObj;
const std::vector<float>& TriangleFrame = smallscene::LevelFrame;

using smallscene::AnimatedMd2;

// Each test has an Engine of its own, with empty caches, and GL is the recording one. Its content
// holds the level's texture, which every OBJ model wears.
class ModelTest : public testing::Test {
protected:
    ModelTest() {
        program.LoadGl();
        content.Write(std::string(SceneFiles::LevelMesh.texture), smallscene::RgbPng());
    }

    Engine& TheEngine() { return *program.engine; }
    std::string FullPath(const std::string& assetPath) const { return content.FullPath(assetPath); }

    // The floats GL holds in a buffer.
    std::vector<float> BufferFloats(GLuint buffer) const {
        const std::vector<std::uint8_t>& bytes = gl.buffers.at(buffer);
        std::vector<float> floats(bytes.size() / sizeof(float));
        std::memcpy(floats.data(), bytes.data(), floats.size() * sizeof(float));
        return floats;
    }

    ScopedContentDirectory content;
    RecordedProgram program{content.root};
    RecordingGl& gl = program.gl;
};
class ModelCacheTest : public ModelTest {};

TEST_F(ModelCacheTest, SamePathGivesOneModelAndOneRead) {
    content.Write("models/cached/0.obj", Triangle);
    ModelCache& cache = TheEngine().modelCache;

    Model* first = cache.Get("models/cached/0.obj");
    // Had the second request read the file again, it would find two triangles.
    content.Write("models/cached/0.obj", Triangle + "f 3/3/3 2/2/2 1/1/1\n");
    const std::size_t cached = cache.models.size();
    EXPECT_EQ(cache.Get("models/cached/0.obj"), first);
    EXPECT_EQ(cache.models.size(), cached);
    EXPECT_EQ(first->vertexCount, 3);

    // A missing file is reported once: the Model is cached under its path like any other.
    const RecordedConsole console;
    Model* missing = cache.Get("models/none/missing.obj");
    EXPECT_EQ(cache.Get("models/none/missing.obj"), missing);
    EXPECT_EQ(console.printed, (std::vector<PrintedLine>{{ConsoleLine::ModelFileNotFound,
                                                          {FullPath("models/none/missing.obj")}}}));
    EXPECT_NE(missing->vao, 0u);
    EXPECT_TRUE(missing->animations.empty());
    EXPECT_EQ(missing->path, "models/none/missing.obj");
}

TEST_F(ModelCacheTest, ExtensionIgnoresCaseButPathsCompareExactly) {
    content.Write("models/case/0.obj", Triangle);
#if defined(_WIN32)
    // File names ignore case here: "0.OBJ" opens the same file, read again for its own entry.
    const int upperVertices = 3;
#else
    content.Write("models/case/0.OBJ", Triangle + "f 3/3/3 2/2/2 1/1/1\n");
    const int upperVertices = 6;
#endif
    ModelCache& cache = TheEngine().modelCache;

    Model* lower = cache.Get("models/case/0.obj");
    Model* upper = cache.Get("models/case/0.OBJ");
    EXPECT_NE(lower, upper);
    EXPECT_EQ(lower->FrameCount("none"), 1u);
    EXPECT_EQ(upper->FrameCount("none"), 1u);
    EXPECT_EQ(lower->vertexCount, 3);
    EXPECT_EQ(upper->vertexCount, upperVertices);
    EXPECT_EQ(upper->path, "models/case/0.OBJ");
}

TEST_F(ModelCacheTest, UnsupportedTypesAreReportedOnEveryRequest) {
    content.Write("models/x.fbx", "anything");
    ModelCache& cache = TheEngine().modelCache;

    struct Case {
        std::string assetPath;
        std::string extension; // lower-cased, as printed after the line's own "."
    };
    std::vector<Case> cases = {
        {"models/x.fbx", ".fbx"},
        {"models/x.FBX", ".fbx"},
        {"models/x.", "."},
    };
    // With no "." anywhere in the full path there is no extension at all.
    if (content.root.string().find('.') == std::string::npos) {
        cases.push_back({"models/noextension", ""});
    }
    for (const Case& c : cases) {
        const std::size_t before = cache.models.size();
        const RecordedConsole console;
        Model* first = cache.Get(c.assetPath);
        Model* second = cache.Get(c.assetPath);
        const PrintedLine unsupported{ConsoleLine::ModelTypeUnsupported, {c.extension}};
        EXPECT_EQ(console.printed, (std::vector<PrintedLine>{unsupported, unsupported}))
            << c.assetPath;
        EXPECT_NE(first, second) << c.assetPath;
        EXPECT_EQ(cache.models.size(), before + 2) << c.assetPath;
        EXPECT_EQ(first->vao, 0u) << c.assetPath;
        EXPECT_TRUE(first->path.empty()) << c.assetPath;
        EXPECT_EQ(first->texture, nullptr) << c.assetPath;
        EXPECT_FALSE(first->BindFrame("none", 0)) << c.assetPath;
    }
}

TEST_F(ModelTest, UploadPutsEveryFrameInItsOwnBufferInKeyOrder) {
    content.Write("models/test/skin.pcx", smallscene::Skin());
    const Md2Builder md2 = AnimatedMd2();
    content.Write("models/test/tris.md2", md2.Bytes());

    Model* model = TheEngine().modelCache.Get("models/test/tris.md2");
    EXPECT_EQ(model->FrameCount("attack"), 1u);
    EXPECT_EQ(model->FrameCount("stand"), 2u);
    EXPECT_EQ(model->FrameCount("walk"), 3u);
    EXPECT_EQ(model->FrameCount("none"), 0u);
    EXPECT_EQ(model->FrameCount("walk1"), 0u);
    EXPECT_TRUE(model->pendingFrames.empty());

    // Two triangles: 6 vertices, 30 floats, 120 bytes per frame.
    EXPECT_EQ(model->vertexCount, 6);
    const std::pair<const char*, std::vector<int>> order[] = {
        {"attack", {3}}, {"stand", {1, 4}}, {"walk", {0, 2, 5}}};
    std::vector<GLuint> seen;
    for (const auto& [name, fileOrder] : order) {
        const std::vector<GLuint>& buffers = model->animations.at(name);
        ASSERT_EQ(buffers.size(), fileOrder.size()) << name;
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            EXPECT_EQ(gl.buffers.at(buffers[i]).size(), 4u * 30u) << name << " " << i;
            // Stored Y is the file's X, which carries the frame's position in the file.
            EXPECT_EQ(BufferFloats(buffers[i]).at(1), static_cast<float>(fileOrder[i]))
                << name << " " << i;
            seen.push_back(buffers[i]);
        }
    }
    // Every frame has a buffer of its own.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());

    // The first frame of the first animation is current after loading.
    EXPECT_EQ(model->currentVbo, model->animations.at("attack").at(0));
}

TEST_F(ModelTest, ObjModelsWearTheLevelsTextureAndKeepTheirAxes) {
    content.Write("models/bind/0.obj", Triangle);
    Model* model = TheEngine().modelCache.Get("models/bind/0.obj");
    EXPECT_EQ(model->currentVbo, model->animations.at("none").at(0));
    EXPECT_EQ(BufferFloats(model->currentVbo), TriangleFrame);
    EXPECT_EQ(model->texture,
              TheEngine().textureCache.Get(std::string(SceneFiles::LevelMesh.texture)));
    EXPECT_EQ(model->scale, 1.0f);
    EXPECT_EQ(model->rotationX, 0.0f);
}

TEST_F(ModelTest, BindFrameChoosesTheBufferAndPointsBothAttributesAtIt) {
    content.Write("models/test/skin.pcx", smallscene::Skin());
    content.Write("models/test/bind.md2", AnimatedMd2().Bytes());
    Model* model = TheEngine().modelCache.Get("models/test/bind.md2");
    const auto frame = [&](const char* name, std::size_t i) {
        return model->animations.at(name)[i];
    };

    struct Case {
        std::string animation;
        std::uint32_t counter;
        GLuint expected;
    };
    const Case cases[] = {
        {"walk", 0, frame("walk", 0)},
        {"walk", 2, frame("walk", 2)},
        {"walk", 3, frame("walk", 0)}, // past the end: frame 0 of that animation
        {"walk", UINT32_MAX, frame("walk", 0)},
        {"stand", 1, frame("stand", 1)},
        {"none", 1, frame("attack", 0)}, // unknown: frame 0 of the smallest name
        {"", 0, frame("attack", 0)},
        {"Walk", 2, frame("attack", 0)},
    };
    for (const Case& c : cases) {
        gl.Clear();
        ASSERT_TRUE(model->BindFrame(c.animation, c.counter));
        EXPECT_EQ(model->currentVbo, c.expected) << c.animation << " " << c.counter;
        // Both attributes re-pointed while the chosen buffer is bound: that is what the vertex
        // array records, and so what the draw reads.
        const std::string vao = std::to_string(model->vao);
        const std::string buffer = std::to_string(c.expected);
        EXPECT_EQ(gl.calls, (std::vector<std::string>{
                                "glBindVertexArray(" + vao + ")",
                                "glBindBuffer(GL_ARRAY_BUFFER, " + buffer + ")",
                                "glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, 0)",
                                "glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, 12)",
                                "glEnableVertexAttribArray(0)", "glEnableVertexAttribArray(1)"}))
            << c.animation << " " << c.counter;
    }
}

TEST_F(ModelTest, Md2LoaderSetsSkinAndBaseTransform) {
    content.Write("models/test/skin.pcx", smallscene::Skin());
    Md2Builder noFrames = AnimatedMd2();
    noFrames.frames.clear();
    Md2Builder noSkins = AnimatedMd2();
    noSkins.skins.clear();
    content.Write("models/test/full.md2", AnimatedMd2().Bytes());
    content.Write("models/test/noframes.md2", noFrames.Bytes());
    content.Write("models/test/noskins.md2", noSkins.Bytes());
    ModelCache& cache = TheEngine().modelCache;

    Model* full = cache.Get("models/test/full.md2");
    Model* empty = cache.Get("models/test/noframes.md2");
    Model* bare = cache.Get("models/test/noskins.md2");
    Texture* skin = TheEngine().textureCache.Get("models/test/skin.pcx");
    EXPECT_EQ(full->texture, skin);
    EXPECT_NE(skin->id, 0u);
    EXPECT_EQ(empty->texture, skin); // no frames, but the skin is still requested
    EXPECT_TRUE(empty->animations.empty());
    EXPECT_FALSE(empty->BindFrame("stand", 0));
    EXPECT_EQ(bare->texture, nullptr); // no skins: no texture, the renderer binds 0
    EXPECT_EQ(bare->FrameCount("walk"), 3u);
    for (const Model* model : {full, empty, bare}) {
        EXPECT_EQ(model->scale, 0.1f);
        EXPECT_EQ(model->rotationX, -1.5707964f);
        EXPECT_EQ(model->rotationY, 0.0f);
        EXPECT_EQ(model->rotationZ, 0.0f);
    }
}

TEST_F(ModelTest, BadMd2FilesLoadNoFramesAndSayWhy) {
    std::string wrongMagic = AnimatedMd2().Bytes();
    wrongMagic[0] = 'X';
    const std::string version7 = WithField(AnimatedMd2().Bytes(), &Md2Format::Header::version, 7);
    std::string cutShort = AnimatedMd2().Bytes();
    cutShort.resize(cutShort.size() - 1);

    struct Case {
        std::string assetPath;
        std::string bytes;
        ConsoleLine printed; // given the full path
        bool baseTransformSet;
    };
    const Case cases[] = {
        {"models/bad/magic.md2", wrongMagic, ConsoleLine::Md2NotValid, false},
        {"models/bad/version.md2", version7, ConsoleLine::Md2VersionNotSupported, false},
        {"models/bad/short.md2", cutShort, ConsoleLine::Md2FrameBlockOutsideFile, true},
        {"models/bad/missing.md2", "", ConsoleLine::ModelFileNotFound, false},
    };
    for (const Case& c : cases) {
        if (c.assetPath != "models/bad/missing.md2") {
            content.Write(c.assetPath, c.bytes);
        }
        const RecordedConsole console;
        Model* model = TheEngine().modelCache.Get(c.assetPath);
        EXPECT_EQ(console.printed,
                  (std::vector<PrintedLine>{{c.printed, {FullPath(c.assetPath)}}}));
        EXPECT_TRUE(model->animations.empty()) << c.assetPath;
        EXPECT_EQ(model->texture, nullptr) << c.assetPath;
        EXPECT_NE(model->vao, 0u) << c.assetPath;
        EXPECT_EQ(model->scale, c.baseTransformSet ? 0.1f : 1.0f) << c.assetPath;
        EXPECT_EQ(model->rotationX, c.baseTransformSet ? -1.5707964f : 0.0f) << c.assetPath;

        // Nothing to draw: no binding changes at all.
        gl.Clear();
        EXPECT_FALSE(model->BindFrame("stand", 0)) << c.assetPath;
        EXPECT_TRUE(gl.calls.empty()) << c.assetPath;
    }
}

TEST_F(ModelTest, Md2SkinsAreOnlyFollowedInsideContent) {
    // A skin of the same name waits outside Content/: a model that climbs to it must not get it.
    content.Write("models/test/skin.pcx", smallscene::Skin());
    {
        std::ofstream outside(content.root / "skin.pcx", std::ios::binary);
        outside << smallscene::Skin();
    }
    struct Case {
        std::string skin;
        bool followed;
    };
    const Case cases[] = {
        {"models/test/skin.pcx", true},
        {"models/test/../test/skin.pcx", true},
        {"models/../skin.pcx", true}, // Content/skin.pcx, which is not there
        {"../skin.pcx", false},
        {"models/test/../../../skin.pcx", false},
        {"models\\..\\..\\skin.pcx", false},
        {(content.root / "skin.pcx").string(), false},
        {"C:/skin.pcx", false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        Md2Builder md2 = AnimatedMd2();
        md2.skins = {c.skin};
        const std::string assetPath = "models/skins/" + std::to_string(number++) + ".md2";
        content.Write(assetPath, md2.Bytes());
        const RecordedConsole console;
        const Model* model = TheEngine().modelCache.Get(assetPath);
        EXPECT_EQ(model->FrameCount("walk"), 3u); // the model itself loads either way
        if (c.followed) {
            ASSERT_NE(model->texture, nullptr);
            EXPECT_EQ(model->texture->path, c.skin);
        } else {
            EXPECT_EQ(model->texture, nullptr);
            EXPECT_EQ(console.printed,
                      (std::vector<PrintedLine>{
                          {ConsoleLine::Md2SkinOutsideContent, {FullPath(assetPath), c.skin}}}));
            const std::vector<Texture*>& textures = TheEngine().textureCache.textures;
            EXPECT_TRUE(std::none_of(textures.begin(), textures.end(), [&](const Texture* t) {
                return t->path == c.skin;
            })) << "the texture was asked for";
        }
    }
}

TEST_F(ModelTest, ModelsWithoutMemorySayWhyAndDrawNothing) {
    // Good files met without memory: for the file's own bytes, or (once those were granted) for
    // the decoded frames.
    Md2Builder md2 = AnimatedMd2();
    md2.skins.clear();
    struct Case {
        std::string assetPath;
        std::string bytes;
        std::size_t granted; // BulkMemory blocks handed out before the rest are refused
        ConsoleLine printed; // given the full path
    };
    const Case cases[] = {
        {"models/memory/file.obj", Triangle, 0, ConsoleLine::FileOutOfMemory},
        {"models/memory/mesh.obj", Triangle, 1, ConsoleLine::ObjOutOfMemory},
        {"models/memory/file.md2", md2.Bytes(), 0, ConsoleLine::FileOutOfMemory},
        {"models/memory/frames.md2", md2.Bytes(), 1, ConsoleLine::Md2OutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assetPath);
        content.Write(c.assetPath, c.bytes);
        const RecordedConsole console;
        const Model* model = nullptr;
        {
            const RefusedMemory refused(0, c.granted);
            model = TheEngine().modelCache.Get(c.assetPath);
        }
        EXPECT_EQ(console.printed,
                  (std::vector<PrintedLine>{{c.printed, {FullPath(c.assetPath)}}}));
        EXPECT_TRUE(model->animations.empty());
        EXPECT_NE(model->vao, 0u);
    }
}

TEST_F(ModelTest, ObjSkippedLinesAreToldOncePerFileWithTheFirst) {
    // Line 2 cannot be read; the positions after it keep their numbers.
    const std::string shifted = "v 0 0 0\nv 1 2\nv 5 5 5\nv 6 6 6\nv 7 7 7\nvt 0 0\n"
                                "f 1/1/1 3/1/1 4/1/1\n";
    const std::vector<float> shiftedFrame = {0, 0, 0, 0, 0, 5, 5, 5, 0, 0, 6, 6, 6, 0, 0};
    const std::string unreadable = ObjFile::Describe(ObjSkip::PositionNumbers);
    struct Case {
        const char* assetPath;
        std::string text;
        std::vector<float> frame;
        // The line printed, after the path; none for a file inside the subset.
        std::optional<ConsoleLine> line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"models/skips/clean.obj", Triangle, TriangleFrame, {}, {}},
        {"models/skips/one.obj",
         shifted,
         shiftedFrame,
         ConsoleLine::ObjLineSkipped,
         {"2", unreadable}},
        {"models/skips/three.obj",
         shifted + "f 1/1/1 2/1/1 3/1/1\nf 1 2 3\n",
         shiftedFrame,
         ConsoleLine::ObjLinesSkipped,
         {"3", "2", unreadable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assetPath);
        content.Write(c.assetPath, c.text);
        const RecordedConsole console;
        Model* model = TheEngine().modelCache.Get(c.assetPath);
        std::vector<PrintedLine> expected;
        if (c.line) {
            std::vector<std::string> arguments = {FullPath(c.assetPath)};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            expected.push_back({*c.line, arguments});
        }
        EXPECT_EQ(console.printed, expected);
        EXPECT_EQ(BufferFloats(model->animations.at("none").at(0)), c.frame);
    }
}

TEST_F(ModelTest, ObjWithoutFacesUploadsOneEmptyFrame) {
    content.Write("models/empty/0.obj", "v 1 2 3\nvt 0 0\n");
    Model* model = TheEngine().modelCache.Get("models/empty/0.obj");
    EXPECT_EQ(model->FrameCount("none"), 1u);
    EXPECT_EQ(model->vertexCount, 0);
    EXPECT_TRUE(gl.buffers.at(model->animations.at("none").at(0)).empty());
    EXPECT_TRUE(model->BindFrame("none", 0));
}

} // namespace
