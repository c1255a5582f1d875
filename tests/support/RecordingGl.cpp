/*
 * Stands in for an OpenGL driver: the functions of its table note the program's calls as text, and
 * some also keep enough state to answer later calls or to show a test what was uploaded. Load
 * hands these functions to glad by name, after which GL calls land here. They are plain functions,
 * so they find their RecordingGl through one file-level pointer that its constructor sets, and one
 * must be alive whenever GL is called. Record logs and counts a call, and its result tells the
 * function whether to play out a failure.
 */
#include "support/RecordingGl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The driver that receives the calls. GL's signatures leave no room for an object, so the table's
// functions can reach it only through this pointer.
RecordingGl* current = nullptr;

// Gives the constant's own name for the values listed and hexadecimal for others, so GL_NEAREST,
// which is not listed, shows as "0x2600". Two GL names that share a value cannot both be listed,
// as duplicate case labels do not compile.
std::string EnumName(GLenum value) {
    switch (value) {
#define DONT_CRASH_GL_ENUM(name)                                                                   \
    case name:                                                                                     \
        return #name;
        DONT_CRASH_GL_ENUM(GL_ARRAY_BUFFER)
        DONT_CRASH_GL_ENUM(GL_STATIC_DRAW)
        DONT_CRASH_GL_ENUM(GL_TEXTURE_2D)
        DONT_CRASH_GL_ENUM(GL_FRAMEBUFFER)
        DONT_CRASH_GL_ENUM(GL_RENDERBUFFER)
        DONT_CRASH_GL_ENUM(GL_COLOR_ATTACHMENT0)
        DONT_CRASH_GL_ENUM(GL_DEPTH_STENCIL_ATTACHMENT)
        DONT_CRASH_GL_ENUM(GL_DEPTH24_STENCIL8)
        DONT_CRASH_GL_ENUM(GL_RGB)
        DONT_CRASH_GL_ENUM(GL_RGBA)
        DONT_CRASH_GL_ENUM(GL_UNSIGNED_BYTE)
        DONT_CRASH_GL_ENUM(GL_FLOAT)
        DONT_CRASH_GL_ENUM(GL_TRIANGLES)
        DONT_CRASH_GL_ENUM(GL_CULL_FACE)
        DONT_CRASH_GL_ENUM(GL_BACK)
        DONT_CRASH_GL_ENUM(GL_DEPTH_TEST)
        DONT_CRASH_GL_ENUM(GL_TEXTURE_MIN_FILTER)
        DONT_CRASH_GL_ENUM(GL_TEXTURE_MAG_FILTER)
        DONT_CRASH_GL_ENUM(GL_TEXTURE_WRAP_S)
        DONT_CRASH_GL_ENUM(GL_TEXTURE_WRAP_T)
        DONT_CRASH_GL_ENUM(GL_LINEAR)
        DONT_CRASH_GL_ENUM(GL_LINEAR_MIPMAP_LINEAR)
        DONT_CRASH_GL_ENUM(GL_REPEAT)
        DONT_CRASH_GL_ENUM(GL_UNPACK_ALIGNMENT)
        DONT_CRASH_GL_ENUM(GL_MAX_TEXTURE_SIZE)
        DONT_CRASH_GL_ENUM(GL_VERTEX_SHADER)
        DONT_CRASH_GL_ENUM(GL_FRAGMENT_SHADER)
#undef DONT_CRASH_GL_ENUM
    default: {
        // Long enough for "0x", the eight digits of a full 32-bit value and the terminator.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(value));
        return hex;
    }
    }
}

std::string Bool(GLboolean value) {
    return value == GL_FALSE ? "GL_FALSE" : "GL_TRUE";
}

// "name(a, b, c)" from the arguments as they are to be shown.
template <typename... Shown> std::string Text(const char* name, const Shown&... shown) {
    std::string text = std::string(name) + "(";
    bool first = true;
    // With no arguments the fold below is empty and this lambda goes unused, as for
    // "glGetError()"; the attribute keeps that from raising a warning.
    [[maybe_unused]] const auto add = [&](const std::string& argument) {
        text += (first ? "" : ", ") + argument;
        first = false;
    };
    (add(shown), ...);
    return text + ")";
}

template <typename Number> std::string N(Number value) {
    return std::to_string(value);
}

// Six significant digits hide the rounding of a float, so 0.1f shows as "0.1" and 1.0f as "1".
std::string F(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

RecordingGl& Gl() {
    return RecordingGl::Current();
}

// --- The table's functions, in the order of the engine's set-up -------------------------------

const GLubyte* GLAD_API_PTR GetString(GLenum name) {
    // glad reads the version string first and gives up when it is null, which is how a test stages
    // a load without a context.
    if (Gl().noContext) {
        return nullptr;
    }
    // glad parses the leading "3.3" to decide which versions' entry points to ask Load for.
    const char* text = name == GL_VERSION ? "3.3 (recording)" : "";
    return reinterpret_cast<const GLubyte*>(text);
}

// Answers for the single extension that GetIntegerv reports, whatever index is asked.
const GLubyte* GLAD_API_PTR GetStringi(GLenum, GLuint) {
    return reinterpret_cast<const GLubyte*>("GL_recording");
}

void GLAD_API_PTR GetIntegerv(GLenum name, GLint* value) {
    if (name == GL_NUM_EXTENSIONS) { // the loader's own question
        *value = 1;
        return;
    }
    // From here on the question counts as the program's own. A name other than the two below is
    // recorded, but leaves the caller's value untouched.
    Gl().Record(Text("glGetIntegerv", EnumName(name)));
    if (name == GL_MAX_TEXTURE_SIZE) {
        *value = Gl().maxTextureSize;
    } else if (name == GL_UNPACK_ALIGNMENT) {
        *value = Gl().unpackAlignment;
    }
}

// The query is itself a recorded call and moves the count on by one; it hands out the oldest
// pending error.
GLenum GLAD_API_PTR GetError() {
    Gl().Record(Text("glGetError"));
    return Gl().PopError();
}

void GLAD_API_PTR Enable(GLenum capability) {
    Gl().Record(Text("glEnable", EnumName(capability)));
}

void GLAD_API_PTR Disable(GLenum capability) {
    Gl().Record(Text("glDisable", EnumName(capability)));
}

void GLAD_API_PTR CullFace(GLenum face) {
    Gl().Record(Text("glCullFace", EnumName(face)));
}

void GLAD_API_PTR ClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    Gl().Record(Text("glClearColor", F(red), F(green), F(blue), F(alpha)));
}

void GLAD_API_PTR Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Gl().Record(Text("glViewport", N(x), N(y), N(width), N(height)));
}

// Spells the mask out bit by bit, so colour and depth together show as
// "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)". A bit outside the three listed does not
// appear in the text.
void GLAD_API_PTR Clear(GLbitfield mask) {
    std::string shown;
    for (const auto& [bit, name] : {std::pair{GL_COLOR_BUFFER_BIT, "GL_COLOR_BUFFER_BIT"},
                                    std::pair{GL_DEPTH_BUFFER_BIT, "GL_DEPTH_BUFFER_BIT"},
                                    std::pair{GL_STENCIL_BUFFER_BIT, "GL_STENCIL_BUFFER_BIT"}}) {
        if ((mask & static_cast<GLbitfield>(bit)) != 0) {
            shown += (shown.empty() ? "" : " | ") + std::string(name);
        }
    }
    Gl().Record(Text("glClear", shown));
}

// glGen* for one kind of object: the names, or 0 for each when the call fails.
template <const char* Function, const char* Kind>
void GLAD_API_PTR Generate(GLsizei count, GLuint* names) {
    std::string shown;
    // Recorded before any name is made, because the names depend on whether this call is the one
    // to fail.
    const bool refused = Gl().Record(std::string(Function)); // replaced below with the names
    for (GLsizei i = 0; i < count; ++i) {
        names[i] = Gl().NewName(Kind, refused);
        shown += (i == 0 ? "" : ", ") + N(names[i]);
    }
    // NewName records nothing, so the last entry is still this call. A first texture leaves
    // "glGenTextures(1) = 1", a refused one "glGenTextures(1) = 0".
    Gl().calls.back() = Text(Function, N(count)) + " = " + shown;
}

// Named arrays rather than literals, because a string literal cannot be a template argument; each
// pair below makes one glGen function out of Generate.
constexpr char GenFramebuffersName[] = "glGenFramebuffers";
constexpr char GenTexturesName[] = "glGenTextures";
constexpr char GenRenderbuffersName[] = "glGenRenderbuffers";
constexpr char GenVertexArraysName[] = "glGenVertexArrays";
constexpr char GenBuffersName[] = "glGenBuffers";
constexpr char FramebufferKind[] = "framebuffer";
constexpr char TextureKind[] = "texture";
constexpr char RenderbufferKind[] = "renderbuffer";
constexpr char VertexArrayKind[] = "vertex array";
constexpr char BufferKind[] = "buffer";

void GLAD_API_PTR BindFramebuffer(GLenum target, GLuint framebuffer) {
    Gl().Record(Text("glBindFramebuffer", EnumName(target), N(framebuffer)));
}

void GLAD_API_PTR FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                       GLuint texture, GLint level) {
    Gl().Record(Text("glFramebufferTexture2D", EnumName(target), EnumName(attachment),
                     EnumName(textarget), N(texture), N(level)));
}

// The answer depends on the refusal alone: what was attached to the framebuffer is recorded but
// not examined.
GLenum GLAD_API_PTR CheckFramebufferStatus(GLenum target) {
    const bool refused = Gl().Record(Text("glCheckFramebufferStatus", EnumName(target)));
    return refused ? GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT : GL_FRAMEBUFFER_COMPLETE;
}

void GLAD_API_PTR BindTexture(GLenum target, GLuint texture) {
    Gl().Record(Text("glBindTexture", EnumName(target), N(texture)));
    // Remembered because glTexImage2D names no texture; its image goes to the one bound here.
    Gl().texture2d = texture;
}

void GLAD_API_PTR PixelStorei(GLenum name, GLint value) {
    Gl().Record(Text("glPixelStorei", EnumName(name), N(value)));
    // Only the unpack alignment is kept, for TexImage2D to find the rows and for GetIntegerv to
    // report.
    if (name == GL_UNPACK_ALIGNMENT) {
        Gl().unpackAlignment = value;
    }
}

void GLAD_API_PTR TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                             GLsizei height, GLint border, GLenum format, GLenum type,
                             const void* pixels) {
    // The text shows only whether there were pixels; their bytes are kept with the texture
    // instead.
    const bool refused = Gl().Record(Text("glTexImage2D", EnumName(target), N(level),
                                          EnumName(static_cast<GLenum>(internalFormat)), N(width),
                                          N(height), N(border), EnumName(format), EnumName(type),
                                          std::string(pixels != nullptr ? "pixels" : "null")));
    // A refused upload stores nothing, so an image the texture already had stays, and the error
    // waits for glGetError.
    if (refused) {
        Gl().Raise(GL_OUT_OF_MEMORY);
        return;
    }
    RecordingGl::Image image{internalFormat, width, height, format, {}};
    // With null pixels the image keeps its size and format but has no bytes.
    if (pixels != nullptr && width > 0 && height > 0) {
        // GL reads each row from where the unpack alignment says it starts.
        const std::size_t row = static_cast<std::size_t>(width) * (format == GL_RGBA ? 4 : 3);
        const auto alignment = static_cast<std::size_t>(Gl().unpackAlignment);
        // Rounds the row up to a multiple of the alignment. An RGB row 3 wide has 9 bytes:
        // alignment 4 gives (9 + 3) / 4 * 4 = 12, alignment 1 gives 9.
        const std::size_t stride = (row + alignment - 1) / alignment * alignment;
        const auto* from = static_cast<const std::uint8_t*>(pixels);
        for (GLsizei y = 0; y < height; ++y) {
            const std::uint8_t* start = from + static_cast<std::size_t>(y) * stride;
            // Takes the row without its padding, so the stored bytes are tightly packed and the
            // padding after the last row is never read.
            image.bytes.insert(image.bytes.end(), start, start + row);
        }
    }
    // Replaces whatever image the bound texture had, whichever level the call named.
    Gl().textures[Gl().texture2d] = std::move(image);
}

void GLAD_API_PTR TexParameteri(GLenum target, GLenum name, GLint value) {
    Gl().Record(Text("glTexParameteri", EnumName(target), EnumName(name),
                     EnumName(static_cast<GLenum>(value))));
}

void GLAD_API_PTR GenerateMipmap(GLenum target) {
    Gl().Record(Text("glGenerateMipmap", EnumName(target)));
}

void GLAD_API_PTR BindRenderbuffer(GLenum target, GLuint renderbuffer) {
    Gl().Record(Text("glBindRenderbuffer", EnumName(target), N(renderbuffer)));
}

// Keeps no storage; the call matters only for its text and for the out-of-memory error when it is
// refused.
void GLAD_API_PTR RenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    if (Gl().Record(Text("glRenderbufferStorage", EnumName(target), EnumName(format), N(width),
                         N(height)))) {
        Gl().Raise(GL_OUT_OF_MEMORY);
    }
}

void GLAD_API_PTR FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum bufferTarget,
                                          GLuint renderbuffer) {
    Gl().Record(Text("glFramebufferRenderbuffer", EnumName(target), EnumName(attachment),
                     EnumName(bufferTarget), N(renderbuffer)));
}

GLuint GLAD_API_PTR CreateShader(GLenum type) {
    const bool refused = Gl().Record(Text("glCreateShader", EnumName(type)));
    // Shaders and programs draw on one series of names, as they do in GL, so a shader and a
    // program never share a number.
    const GLuint name = Gl().NewName("program or shader", refused);
    Gl().calls.back() += " = " + N(name);
    return name;
}

void GLAD_API_PTR ShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings,
                               const GLint* lengths) {
    Gl().Record(Text("glShaderSource", N(shader), N(count)));
    // A second call for the same shader replaces its source, while the strings of one call are
    // joined in order.
    std::string& source = Gl().shaderSources[shader];
    source.clear();
    for (GLsizei i = 0; i < count; ++i) {
        // No lengths at all, or a negative one, means that the string ends at its null character;
        // otherwise exactly that many characters are taken.
        source += lengths == nullptr || lengths[i] < 0
                      ? std::string(strings[i])
                      : std::string(strings[i], static_cast<std::size_t>(lengths[i]));
    }
}

// The source is not looked at: a shader fails only when its call is refused. The log doubles as
// the result, and an empty one means it compiled.
void GLAD_API_PTR CompileShader(GLuint shader) {
    const bool refused = Gl().Record(Text("glCompileShader", N(shader)));
    Gl().shaderLogs[shader] = refused ? "0:1(1): error: the recording driver refused it" : "";
}

GLuint GLAD_API_PTR CreateProgram() {
    const bool refused = Gl().Record(Text("glCreateProgram"));
    const GLuint name = Gl().NewName("program or shader", refused);
    Gl().calls.back() += " = " + N(name);
    return name;
}

void GLAD_API_PTR AttachShader(GLuint program, GLuint shader) {
    Gl().Record(Text("glAttachShader", N(program), N(shader)));
    // LinkProgram and GetUniformLocation go through this list to reach the logs and sources of the
    // program's shaders.
    Gl().attached[program].push_back(shader);
}

// Fails when the call itself is refused or when an attached shader has a log, so one refused
// compile carries through to the program's log as well.
void GLAD_API_PTR LinkProgram(GLuint program) {
    const bool refused = Gl().Record(Text("glLinkProgram", N(program)));
    bool compiled = true;
    for (const GLuint shader : Gl().attached[program]) {
        compiled = compiled && Gl().shaderLogs[shader].empty();
    }
    Gl().programLogs[program] =
        refused || !compiled ? "error: the recording driver linked nothing" : "";
}

// Copies what fits and always ends it with a null character when there is room for one. With size
// 5, "error: ..." arrives as "erro" and the length as 4, since the terminator is not counted. A
// size of zero or less writes nothing, not even the length.
void CopyLog(const std::string& log, GLsizei size, GLsizei* length, GLchar* out) {
    if (size <= 0) {
        return;
    }
    const std::size_t copied = std::min(log.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(out, log.data(), copied);
    out[copied] = '\0';
    if (length != nullptr) {
        *length = static_cast<GLsizei>(copied);
    }
}

// The log is the way to learn that a compile failed, as the table has no glGetShaderiv; after a
// success it is the empty string.
void GLAD_API_PTR GetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* log) {
    Gl().Record(Text("glGetShaderInfoLog", N(shader), N(size)));
    CopyLog(Gl().shaderLogs[shader], size, length, log);
}

void GLAD_API_PTR GetProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* log) {
    Gl().Record(Text("glGetProgramInfoLog", N(program), N(size)));
    CopyLog(Gl().programLogs[program], size, length, log);
}

// A uniform is there when a source of the program names it: 0 for the first such name asked, 1
// for the next, and so on, as drivers number them; -1 for one no source names.
GLint GLAD_API_PTR GetUniformLocation(GLuint program, const GLchar* name) {
    Gl().Record(Text("glGetUniformLocation", N(program), "\"" + std::string(name) + "\""));
    for (const GLuint shader : Gl().attached[program]) {
        if (Gl().shaderSources[shader].find(name) != std::string::npos) {
            return std::string_view(name) == "PV" ? 0 : 1;
        }
    }
    return -1;
}

// The source and log stay, because GetUniformLocation may still search them once the shader has
// been deleted after linking.
void GLAD_API_PTR DeleteShader(GLuint shader) {
    Gl().Record(Text("glDeleteShader", N(shader)));
}

void GLAD_API_PTR UseProgram(GLuint program) {
    Gl().Record(Text("glUseProgram", N(program)));
}

void GLAD_API_PTR BindVertexArray(GLuint array) {
    Gl().Record(Text("glBindVertexArray", N(array)));
}

void GLAD_API_PTR BindBuffer(GLenum target, GLuint buffer) {
    Gl().Record(Text("glBindBuffer", EnumName(target), N(buffer)));
    // Remembered because glBufferData names no buffer; its bytes go to the one bound here.
    Gl().arrayBuffer = buffer;
}

void GLAD_API_PTR BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // As with textures, a refused call leaves the buffer's earlier contents in place and queues
    // the error.
    if (Gl().Record(Text("glBufferData", EnumName(target), N(size), EnumName(usage)))) {
        Gl().Raise(GL_OUT_OF_MEMORY);
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Null data reserves size bytes, held here as zeros; otherwise the bytes are copied, so the
    // caller may free its own afterwards.
    Gl().buffers[Gl().arrayBuffer] = bytes == nullptr
                                         ? std::vector<std::uint8_t>(static_cast<std::size_t>(size))
                                         : std::vector<std::uint8_t>(bytes, bytes + size);
}

void GLAD_API_PTR DeleteBuffers(GLsizei count, const GLuint* names) {
    std::string shown;
    for (GLsizei i = 0; i < count; ++i) {
        // The names are parted by spaces inside brackets, as in "glDeleteBuffers(2, [3 4])", which
        // sets them apart from the arguments.
        shown += (i == 0 ? "" : " ") + N(names[i]);
        Gl().buffers.erase(names[i]);
    }
    Gl().Record(Text("glDeleteBuffers", N(count), "[" + shown + "]"));
}

void GLAD_API_PTR VertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalised,
                                      GLsizei stride, const void* offset) {
    // With a buffer bound, GL takes this pointer as a byte offset into it, so it is shown as a
    // number.
    Gl().Record(Text("glVertexAttribPointer", N(index), N(size), EnumName(type), Bool(normalised),
                     N(stride), N(reinterpret_cast<std::uintptr_t>(offset))));
}

void GLAD_API_PTR EnableVertexAttribArray(GLuint index) {
    Gl().Record(Text("glEnableVertexAttribArray", N(index)));
}

// The matrix is left out of the text, so a test can see that one was sent but not its values.
void GLAD_API_PTR UniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                   const GLfloat*) {
    Gl().Record(Text("glUniformMatrix4fv", N(location), N(count), Bool(transpose)));
}

void GLAD_API_PTR DrawArrays(GLenum mode, GLint first, GLsizei count) {
    Gl().Record(Text("glDrawArrays", EnumName(mode), N(first), N(count)));
}

// Pairs a GL name with its function in glad's general pointer type; glad casts it back to the
// right type before calling it.
struct TableEntry {
    const char* name;
    GLADapiproc function;
};

// The cast itself accepts a function pointer of any type. The check on signatures therefore rests
// on each entry spelling Pointer out instead of letting it be deduced from the function.
template <typename Pointer> GLADapiproc Entry(Pointer function) {
    return reinterpret_cast<GLADapiproc>(function);
}

// Each entry is cast from glad's own pointer type, so a signature that differs does not build.
const TableEntry Table[] = {
    {"glGetString", Entry<PFNGLGETSTRINGPROC>(&GetString)},
    {"glGetStringi", Entry<PFNGLGETSTRINGIPROC>(&GetStringi)},
    {"glGetIntegerv", Entry<PFNGLGETINTEGERVPROC>(&GetIntegerv)},
    {"glGetError", Entry<PFNGLGETERRORPROC>(&GetError)},
    {"glEnable", Entry<PFNGLENABLEPROC>(&Enable)},
    {"glDisable", Entry<PFNGLDISABLEPROC>(&Disable)},
    {"glCullFace", Entry<PFNGLCULLFACEPROC>(&CullFace)},
    {"glClearColor", Entry<PFNGLCLEARCOLORPROC>(&ClearColor)},
    {"glViewport", Entry<PFNGLVIEWPORTPROC>(&Viewport)},
    {"glClear", Entry<PFNGLCLEARPROC>(&Clear)},
    {"glGenFramebuffers",
     Entry<PFNGLGENFRAMEBUFFERSPROC>(&Generate<GenFramebuffersName, FramebufferKind>)},
    {"glBindFramebuffer", Entry<PFNGLBINDFRAMEBUFFERPROC>(&BindFramebuffer)},
    {"glFramebufferTexture2D", Entry<PFNGLFRAMEBUFFERTEXTURE2DPROC>(&FramebufferTexture2D)},
    {"glCheckFramebufferStatus", Entry<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(&CheckFramebufferStatus)},
    {"glGenTextures", Entry<PFNGLGENTEXTURESPROC>(&Generate<GenTexturesName, TextureKind>)},
    {"glBindTexture", Entry<PFNGLBINDTEXTUREPROC>(&BindTexture)},
    {"glPixelStorei", Entry<PFNGLPIXELSTOREIPROC>(&PixelStorei)},
    {"glTexImage2D", Entry<PFNGLTEXIMAGE2DPROC>(&TexImage2D)},
    {"glTexParameteri", Entry<PFNGLTEXPARAMETERIPROC>(&TexParameteri)},
    {"glGenerateMipmap", Entry<PFNGLGENERATEMIPMAPPROC>(&GenerateMipmap)},
    {"glGenRenderbuffers",
     Entry<PFNGLGENRENDERBUFFERSPROC>(&Generate<GenRenderbuffersName, RenderbufferKind>)},
    {"glBindRenderbuffer", Entry<PFNGLBINDRENDERBUFFERPROC>(&BindRenderbuffer)},
    {"glRenderbufferStorage", Entry<PFNGLRENDERBUFFERSTORAGEPROC>(&RenderbufferStorage)},
    {"glFramebufferRenderbuffer",
     Entry<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(&FramebufferRenderbuffer)},
    {"glCreateShader", Entry<PFNGLCREATESHADERPROC>(&CreateShader)},
    {"glShaderSource", Entry<PFNGLSHADERSOURCEPROC>(&ShaderSource)},
    {"glCompileShader", Entry<PFNGLCOMPILESHADERPROC>(&CompileShader)},
    {"glCreateProgram", Entry<PFNGLCREATEPROGRAMPROC>(&CreateProgram)},
    {"glAttachShader", Entry<PFNGLATTACHSHADERPROC>(&AttachShader)},
    {"glLinkProgram", Entry<PFNGLLINKPROGRAMPROC>(&LinkProgram)},
    {"glGetShaderInfoLog", Entry<PFNGLGETSHADERINFOLOGPROC>(&GetShaderInfoLog)},
    {"glGetProgramInfoLog", Entry<PFNGLGETPROGRAMINFOLOGPROC>(&GetProgramInfoLog)},
    {"glGetUniformLocation", Entry<PFNGLGETUNIFORMLOCATIONPROC>(&GetUniformLocation)},
    {"glDeleteShader", Entry<PFNGLDELETESHADERPROC>(&DeleteShader)},
    {"glUseProgram", Entry<PFNGLUSEPROGRAMPROC>(&UseProgram)},
    {"glGenVertexArrays",
     Entry<PFNGLGENVERTEXARRAYSPROC>(&Generate<GenVertexArraysName, VertexArrayKind>)},
    {"glBindVertexArray", Entry<PFNGLBINDVERTEXARRAYPROC>(&BindVertexArray)},
    {"glGenBuffers", Entry<PFNGLGENBUFFERSPROC>(&Generate<GenBuffersName, BufferKind>)},
    {"glBindBuffer", Entry<PFNGLBINDBUFFERPROC>(&BindBuffer)},
    {"glBufferData", Entry<PFNGLBUFFERDATAPROC>(&BufferData)},
    {"glDeleteBuffers", Entry<PFNGLDELETEBUFFERSPROC>(&DeleteBuffers)},
    {"glVertexAttribPointer", Entry<PFNGLVERTEXATTRIBPOINTERPROC>(&VertexAttribPointer)},
    {"glEnableVertexAttribArray",
     Entry<PFNGLENABLEVERTEXATTRIBARRAYPROC>(&EnableVertexAttribArray)},
    {"glUniformMatrix4fv", Entry<PFNGLUNIFORMMATRIX4FVPROC>(&UniformMatrix4fv)},
    {"glDrawArrays", Entry<PFNGLDRAWARRAYSPROC>(&DrawArrays)},
};

} // namespace

// The driver built last receives the calls. The destructor clears the pointer and does not bring
// back an earlier one, so the lives of two drivers must not overlap.
RecordingGl::RecordingGl() {
    current = this;
}

RecordingGl::~RecordingGl() {
    current = nullptr;
}

// Stops the process instead of returning, since the table's functions use the reference at once
// and GL's signatures offer them no way to report the fault.
RecordingGl& RecordingGl::Current() {
    // A GL call with no RecordingGl alive is a fault of the test itself.
    if (current == nullptr) {
        std::fputs("RecordingGl: a GL call with no recording driver alive\n", stderr);
        std::abort();
    }
    return *current;
}

// Matches the whole name, case included. A name not in the table gives null, and glad then keeps a
// null pointer for it, so a GL function that the program starts to use needs an entry in the table
// first.
GLADapiproc RecordingGl::Load(const char* name) {
    for (const TableEntry& entry : Table) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.function;
        }
    }
    return nullptr;
}

// Forgets the objects, bindings and pending errors, as if the context had gone, and puts the
// unpack alignment back to GL's initial 4. The recorded calls, the call count and the last names
// given stay, so new objects go on with fresh numbers and an old name is not handed out again.
void RecordingGl::LoseObjects() {
    buffers.clear();
    textures.clear();
    shaderSources.clear();
    shaderLogs.clear();
    attached.clear();
    programLogs.clear();
    arrayBuffer = 0;
    texture2d = 0;
    unpackAlignment = 4;
    errors.clear();
}

std::vector<std::string> RecordingGl::Names() const {
    std::vector<std::string> names;
    for (const std::string& call : calls) {
        // Cuts each text at its first bracket, which also drops a result after it:
        // "glGenTextures(1) = 1" becomes "glGenTextures".
        names.push_back(call.substr(0, call.find('(')));
    }
    return names;
}

// Lists the functions that act on Record's answer; the others ignore it, so refusing them changes
// nothing. Keep the two in step: a function that starts to play out a failure belongs here too.
// The "glCreate" prefix covers shaders and programs.
bool RecordingGl::CanFail(std::string_view function) {
    return function == "glGenFramebuffers" || function == "glGenTextures" ||
           function == "glGenRenderbuffers" || function == "glGenVertexArrays" ||
           function == "glGenBuffers" || function.starts_with("glCreate") ||
           function == "glBufferData" || function == "glTexImage2D" ||
           function == "glRenderbufferStorage" || function == "glCompileShader" ||
           function == "glLinkProgram" || function == "glCheckFramebufferStatus";
}

bool RecordingGl::Record(std::string text) {
    calls.push_back(std::move(text));
    // Compares the count before raising it. With failAt at 7, the call that finds made at 7 is
    // refused, and the next compares 8 and goes through.
    return failAt == made++;
}

// Counts separately for each kind, starting at 1, because 0 is GL's name for no object. A refusal
// returns 0 and uses up no number: after texture 1 and a refused call, the next texture is 2.
GLuint RecordingGl::NewName(std::string_view kind, bool refused) {
    if (refused) {
        return 0;
    }
    const auto found = lastNames.find(kind);
    if (found == lastNames.end()) {
        lastNames.emplace(std::string(kind), 1);
        return 1;
    }
    return ++found->second;
}

// Hands out one error per call, oldest first, and GL_NO_ERROR once none is left, so a loop that
// calls glGetError until then comes to an end.
GLenum RecordingGl::PopError() {
    if (errors.empty()) {
        return GL_NO_ERROR;
    }
    const GLenum first = errors.front();
    errors.erase(errors.begin());
    return first;
}
