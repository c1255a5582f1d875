// The GL calls themselves, in the order the renderer, the models, the textures and the shaders
// must make them, recorded with no window (support/RecordingGl.h) on the small scene
// (fixtures/SmallScene.h). A call moved, dropped, added or given another size or binding fails
// here, wherever it would or would not change a picture.
//
// Names are GL's own numbering, from 1 per kind of object, in the order the program asks for them:
// the offscreen target's texture is texture 1 and the skins follow; the scene program's shaders
// are 1 and 2 and the program 3, the screen program's 4, 5 and 6; the screen quad has vertex array
// and buffer 1, and the models' vertex arrays and frame buffers follow in the Level's order.

#include "assets/Model.h"
#include "core/Engine.h"
#include "fixtures/SmallScene.h"
#include "render/Renderer.h"
#include "support/RecordedConsole.h"
#include "support/RecordedProgram.h"
#include "support/ScopedContentDirectory.h"
#include "world/Player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A shader build: both stages made, given their text and compiled, then the program made,
// linked, its three logs read, its two uniforms looked up, the stages let go, and the error flags
// it leaves (which its logs tell) cleared.
Calls ShaderBuild(int first) {
    const std::string vs = std::to_string(first);
    const std::string fs = std::to_string(first + 1);
    const std::string program = std::to_string(first + 2);
    return {"glCreateShader(GL_VERTEX_SHADER) = " + vs,
            "glCreateShader(GL_FRAGMENT_SHADER) = " + fs,
            "glShaderSource(" + vs + ", 1)",
            "glShaderSource(" + fs + ", 1)",
            "glCompileShader(" + vs + ")",
            "glCompileShader(" + fs + ")",
            "glCreateProgram() = " + program,
            "glAttachShader(" + program + ", " + vs + ")",
            "glAttachShader(" + program + ", " + fs + ")",
            "glLinkProgram(" + program + ")",
            "glGetShaderInfoLog(" + vs + ", 512)",
            "glGetShaderInfoLog(" + fs + ", 512)",
            "glGetProgramInfoLog(" + program + ", 512)",
            "glGetUniformLocation(" + program + ", \"PV\")",
            "glGetUniformLocation(" + program + ", \"ModelMat\")",
            "glDeleteShader(" + vs + ")",
            "glDeleteShader(" + fs + ")",
            "glGetError()"};
}

// A texture's upload: its name, then its image with rows tightly packed (the unpack alignment set
// to 1 and put back), mipmaps, and its four parameters; then GL's error flags read.
Calls TextureUpload(int name, const std::string& format, int width, int height) {
    const std::string texture = std::to_string(name);
    return {"glGenTextures(1) = " + texture,
            "glBindTexture(GL_TEXTURE_2D, " + texture + ")",
            "glGetIntegerv(GL_UNPACK_ALIGNMENT)",
            "glPixelStorei(GL_UNPACK_ALIGNMENT, 1)",
            "glTexImage2D(GL_TEXTURE_2D, 0, " + format + ", " + std::to_string(width) + ", " +
                std::to_string(height) + ", 0, " + format + ", GL_UNSIGNED_BYTE, pixels)",
            "glPixelStorei(GL_UNPACK_ALIGNMENT, 4)",
            "glGenerateMipmap(GL_TEXTURE_2D)",
            "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT)",
            "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT)",
            "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR)",
            "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
            "glGetError()"};
}

// A model's upload: its vertex array, then one buffer per frame with 4 bytes per float, then the
// error flags read, the first frame left bound and no vertex array.
Calls ModelUpload(int vao, int firstBuffer, int frames, int bytesPerFrame) {
    Calls calls = {"glGenVertexArrays(1) = " + std::to_string(vao),
                   "glBindVertexArray(" + std::to_string(vao) + ")"};
    for (int frame = 0; frame < frames; ++frame) {
        const std::string buffer = std::to_string(firstBuffer + frame);
        calls.push_back("glGenBuffers(1) = " + buffer);
        calls.push_back("glBindBuffer(GL_ARRAY_BUFFER, " + buffer + ")");
        calls.push_back("glBufferData(GL_ARRAY_BUFFER, " + std::to_string(bytesPerFrame) +
                        ", GL_STATIC_DRAW)");
    }
    calls.push_back("glGetError()");
    calls.push_back("glBindBuffer(GL_ARRAY_BUFFER, " + std::to_string(firstBuffer) + ")");
    calls.push_back("glBindVertexArray(0)");
    return calls;
}

// One renderable in the scene pass: its model matrix, BindFrame's six calls, its texture, its
// draw.
Calls SceneDraw(int vao, int buffer, int texture, int vertices) {
    return {"glUniformMatrix4fv(1, 1, GL_FALSE)",
            "glBindVertexArray(" + std::to_string(vao) + ")",
            "glBindBuffer(GL_ARRAY_BUFFER, " + std::to_string(buffer) + ")",
            "glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, 0)",
            "glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, 12)",
            "glEnableVertexAttribArray(0)",
            "glEnableVertexAttribArray(1)",
            "glBindTexture(GL_TEXTURE_2D, " + std::to_string(texture) + ")",
            "glDrawArrays(GL_TRIANGLES, 0, " + std::to_string(vertices) + ")"};
}

class GlCallOrder : public testing::Test {
protected:
    GlCallOrder() { smallscene::Write(content.root / "Content"); }

    Renderer& TheRenderer() { return *program.engine->display.renderer; }

    ScopedContentDirectory content;
    RecordedProgram program{content.root};
    RecordingGl& gl = program.gl;
    RecordedConsole console; // a good start prints only the six empty log lines
};

TEST_F(GlCallOrder, SetUpThenScreenQuad) {
    ASSERT_TRUE(TheRenderer().Init(RecordingGl::Load));
    EXPECT_EQ(gl.calls, Join({{"glGetIntegerv(GL_MAX_TEXTURE_SIZE)",
                               "glEnable(GL_CULL_FACE)",
                               "glCullFace(GL_BACK)",
                               "glClearColor(0.4, 0, 0.7, 1)",
                               "glViewport(0, 0, 800, 600)",
                               "glGenFramebuffers(1) = 1",
                               "glBindFramebuffer(GL_FRAMEBUFFER, 1)",
                               "glGenTextures(1) = 1",
                               "glBindTexture(GL_TEXTURE_2D, 1)",
                               "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 800, 600, 0, GL_RGB, "
                               "GL_UNSIGNED_BYTE, null)",
                               "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)",
                               "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                               "glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, "
                               "GL_TEXTURE_2D, 1, 0)",
                               "glGenRenderbuffers(1) = 1",
                               "glBindRenderbuffer(GL_RENDERBUFFER, 1)",
                               "glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 800, "
                               "600)",
                               "glFramebufferRenderbuffer(GL_FRAMEBUFFER, "
                               "GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 1)",
                               "glCheckFramebufferStatus(GL_FRAMEBUFFER)",
                               "glGetError()",
                               "glBindFramebuffer(GL_FRAMEBUFFER, 0)"},
                              ShaderBuild(1)}));

    gl.Clear();
    TheRenderer().CreateScreenQuad();
    EXPECT_EQ(gl.calls, Join({ShaderBuild(4),
                              {"glUseProgram(6)", "glGetError()", "glGenVertexArrays(1) = 1",
                               "glGenBuffers(1) = 1", "glBindVertexArray(1)",
                               "glBindBuffer(GL_ARRAY_BUFFER, 1)",
                               "glBufferData(GL_ARRAY_BUFFER, 120, GL_STATIC_DRAW)",
                               "glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, 0)",
                               "glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, 12)",
                               "glEnableVertexAttribArray(0)", "glEnableVertexAttribArray(1)",
                               "glBindVertexArray(0)", "glGetError()"}}));
    // The quad's 30 floats are what GL holds.
    const Renderer& renderer = TheRenderer();
    const std::vector<std::uint8_t>& quad = gl.buffers.at(1);
    ASSERT_EQ(quad.size(), sizeof renderer.quadVertices);
    EXPECT_EQ(std::memcmp(quad.data(), renderer.quadVertices, quad.size()), 0);
    EXPECT_EQ(console.text, "\n\n\n\n\n\n");
}

TEST_F(GlCallOrder, TheScenesUploadsTextureThenModelInTheLevelsOrder) {
    ASSERT_TRUE(TheRenderer().SetUp(RecordingGl::Load));
    gl.Clear();
    program.engine->level.Build("maps/0.lvl");

    // Each character: its skin (2 x 2, 256 colours: RGB), then its five frames of one triangle
    // (3 corners of 5 floats, 60 bytes); the level: its texture (3 x 2 RGB), then its one frame.
    const int frames = smallscene::CharacterFrames;
    EXPECT_EQ(gl.calls,
              Join({TextureUpload(2, "GL_RGB", 2, 2), ModelUpload(2, 2, frames, 60),
                    TextureUpload(3, "GL_RGB", 3, 2), ModelUpload(3, 2 + frames, 1, 60),
                    TextureUpload(4, "GL_RGB", 2, 2), ModelUpload(4, 3 + frames, frames, 60),
                    TextureUpload(5, "GL_RGB", 2, 2), ModelUpload(5, 3 + 2 * frames, frames, 60)}));
    // What the level's texture and its frame are in GL: its rows as decoded, the bottom row first
    // (the unpack alignment of 1 read the 9-byte rows where they are), and its three corners.
    EXPECT_EQ(gl.textures.at(3).bytes,
              (std::vector<std::uint8_t>{100, 110, 120, 130, 140, 150, 160, 170, 180, 10, 20, 30,
                                         40, 50, 60, 70, 80, 90}));
    const std::vector<float> corners = {0, 0, 0, 0, 0.25f, 1, 0, 0, 1, 0.25f, 0, 1, 0, 0, 0.75f};
    const std::vector<std::uint8_t>& frame = gl.buffers.at(2 + frames);
    ASSERT_EQ(frame.size(), corners.size() * sizeof(float));
    EXPECT_EQ(std::memcmp(frame.data(), corners.data(), frame.size()), 0);
}

TEST_F(GlCallOrder, OneFrameIsTheScenePassThenTheScreenPass) {
    ASSERT_TRUE(program.Start());
    gl.Clear();
    // A frame time of 0: nothing moves, every renderable shows frame 0 of its animation.
    program.Frames(1, 0.0f);

    const int frames = smallscene::CharacterFrames;
    const Calls frame = Join(
        {{"glBindVertexArray(0)", "glEnable(GL_DEPTH_TEST)", "glBindFramebuffer(GL_FRAMEBUFFER, 1)",
          "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)", "glUseProgram(3)",
          "glUniformMatrix4fv(0, 1, GL_FALSE)"},
         // The player's "stand" frame 0; the level's one frame; the other
         // two characters ask for "none", which shows their first
         // animation's frame 0.
         SceneDraw(2, 2, 2, 3),
         SceneDraw(3, 2 + frames, 3, 3),
         SceneDraw(4, 3 + frames, 4, 3),
         SceneDraw(5, 3 + 2 * frames, 5, 3),
         {"glBindFramebuffer(GL_FRAMEBUFFER, 0)", "glBindVertexArray(0)",
          "glDisable(GL_DEPTH_TEST)", "glBindTexture(GL_TEXTURE_2D, 1)", "glUseProgram(6)",
          "glBindVertexArray(1)", "glDrawArrays(GL_TRIANGLES, 0, 6)"}});
    EXPECT_EQ(gl.calls, frame);

    // A steady frame, the player walking, costs the same: 1 unbind, 5 calls to open the scene
    // pass, 9 per renderable, 2 to close it and 5 for the screen pass.
    program.engine->level.player->MoveTo(glm::vec3(8.0f, 0.0f, 4.0f));
    for (int i = 0; i < 3; ++i) {
        gl.Clear();
        program.Frames(1, 0.05f);
        EXPECT_EQ(gl.calls.size(), 1u + 5u + 4u * 9u + 2u + 5u);
    }
    EXPECT_EQ(program.engine->level.player->currentAnimation, "walk");
}

} // namespace
