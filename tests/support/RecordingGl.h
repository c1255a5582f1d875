#pragma once
// Test support: a stand-in for the OpenGL driver behind the GL loader's function table, so that
// the engine's real set-up, frame, model, texture and shader code runs with no window and no
// driver. Hand RecordingGl::Load to Renderer::Init (or gladLoadGL) and every GL call the engine
// makes from then on lands here: it is recorded with its arguments, in order, as text such as
// "glBufferData(GL_ARRAY_BUFFER, 120, GL_STATIC_DRAW)"; it hands out object names as GL does (from
// 1, per kind of object); it keeps what each buffer and texture was given, reading a texture's
// rows the way GL would under the unpack alignment set at the time; and it answers the queries
// the engine makes (the texture size limit, the unpack alignment, framebuffer completeness,
// shader logs, uniform locations, error flags). Any one call can be made to fail the way the
// driver would fail it (FailCall).
//
// One RecordingGl at a time: the table's functions reach the one that lives. A function the
// engine does not call is not in the table: calling it would be a call through a null pointer,
// which a test would not miss.

#include "render/Gl.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RecordingGl {
public:
    RecordingGl();
    ~RecordingGl();
    RecordingGl(const RecordingGl&) = delete;
    RecordingGl& operator=(const RecordingGl&) = delete;

    // The loader function: the recording function for a GL name, or null for a name the engine
    // never calls. The loader's own queries while it loads (the version and extension strings)
    // are answered and not recorded.
    static GLADapiproc Load(const char* name);

    // Every call since the last Clear, in order.
    std::vector<std::string> calls;
    // The same calls by function name alone ("glBindBuffer").
    std::vector<std::string> Names() const;
    void Clear() { calls.clear(); }

    // Whether the driver can refuse a call of this function: one that creates an object (a name of
    // 0), stores data (GL_OUT_OF_MEMORY), compiles or links (an error in the log), or checks a
    // framebuffer (incomplete).
    static bool CanFail(std::string_view function);
    // Makes the call that will be recorded at `index` (counting every call, also those before a
    // Clear) fail as its function fails on a driver that refuses it. The call is recorded as made.
    void FailCall(std::size_t index) { failAt = index; }
    // How many calls were recorded so far, Clear or not: the index the next call will have.
    std::size_t Made() const { return made; }
    // Makes the loader find no GL at all: the version query answers nothing, as with no context.
    bool noContext = false;
    // Forgets every object and what it held, as a context does when it is lost; the names go on
    // from where they were, as the browser's GL layer hands them out after a restore.
    void LoseObjects();
    // What GL_MAX_TEXTURE_SIZE answers.
    GLint maxTextureSize = 16384;

    // What GL holds of a texture's level 0: the image as GL read it from the program's memory.
    struct Image {
        GLint internalFormat = 0;
        GLsizei width = 0;
        GLsizei height = 0;
        GLenum format = 0;
        std::vector<std::uint8_t> bytes; // rows tightly packed, as GL stores them
    };
    std::map<GLuint, std::vector<std::uint8_t>> buffers; // data store per buffer name
    std::map<GLuint, Image> textures;                    // level 0 per texture with an image
    std::map<GLuint, std::string> shaderSources;         // the text handed to each shader
    GLint unpackAlignment = 4;

    // Internals the table's functions use.
    static RecordingGl& Current();
    // Records a call; true when this is the call that is to fail.
    bool Record(std::string text);
    GLuint NewName(std::string_view kind, bool refused);
    void Raise(GLenum error) { errors.push_back(error); }
    GLenum PopError();

    GLuint arrayBuffer = 0;
    GLuint texture2d = 0;
    std::map<GLuint, std::string> shaderLogs;
    std::map<GLuint, std::vector<GLuint>> attached; // shaders per program
    std::map<GLuint, std::string> programLogs;

private:
    std::size_t made = 0; // calls recorded, Clear or not
    std::optional<std::size_t> failAt;
    std::map<std::string, GLuint, std::less<>> lastNames;
    std::vector<GLenum> errors;
};
