#include "render/Shader.h"

#include "assets/ScenePreload.h"
#include "core/Console.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/FileBytes.h"
#include "core/SceneFiles.h"
#include "render/GlErrors.h"

#include <cstring>
#include <string>

namespace {

// The text handed to GL. WebGL 2 compiles GLSL ES 3.00, not "#version 330 core": the sources on
// disk keep the desktop version line, and in the browser that whole first line is replaced by the
// ES one with default precisions (the ES fragment language has none for floats). Nothing else
// differs for what our shaders use. `storage` holds the replaced text; the result points into it.
const GLchar* PlatformSource(const char* source, std::string& storage) {
#if defined(__EMSCRIPTEN__)
    const char* const firstLineEnd = std::strchr(source, '\n');
    storage = "#version 300 es\n"
              "precision highp float;\n"
              "precision highp int;\n"
              "precision highp sampler2D;\n";
    if (firstLineEnd != nullptr) {
        storage += firstLineEnd + 1;
    }
    return storage.c_str();
#else
    static_cast<void>(storage);
    return source;
#endif
}

} // namespace

void Shader::Load(const std::string& shaderName) {
    // From an empty record, also when it is built again: nothing of an earlier build stays.
    *this = Shader{};
    const ContentPaths& content = EngineHolder::Instance().engine->content;
    const std::string vertexPath =
        content.FullPath(SceneFiles::ShaderSource(shaderName, SceneFiles::ShaderStage::Vertex));
    const std::string fragmentPath =
        content.FullPath(SceneFiles::ShaderSource(shaderName, SceneFiles::ShaderStage::Fragment));

    // Each source is read whole, with a NUL after its last byte: GL sees the text up to its first
    // NUL. Both are told when both are missing.
    const DecodedFile<FileBytes> vertexSource = TakeFile<FileBytes>(vertexPath);
    const DecodedFile<FileBytes> fragmentSource = TakeFile<FileBytes>(fragmentPath);
    const bool vertexRead = vertexSource.Report(vertexPath, ConsoleLine::ShaderSourceUnreadable,
                                                {vertexPath, shaderName});
    const bool fragmentRead = fragmentSource.Report(
        fragmentPath, ConsoleLine::ShaderSourceUnreadable, {fragmentPath, shaderName});
    if (vertexRead && fragmentRead) {
        Build(shaderName, vertexSource.decoded.Data(), fragmentSource.decoded.Data());
    }
    // Otherwise program stays 0: Use() skips it and the pass draws with whatever program was
    // current.
    name = shaderName;
}

void Shader::Build(const std::string& shaderName, const char* vertexSource,
                   const char* fragmentSource) {
    program = 0;
    pvLocation = -1;
    modelMatLocation = -1;
    const GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    if (vertexShader != 0 && fragmentShader != 0) {
        std::string vertexStorage;
        std::string fragmentStorage;
        const GLchar* vertexText = PlatformSource(vertexSource, vertexStorage);
        const GLchar* fragmentText = PlatformSource(fragmentSource, fragmentStorage);
        glShaderSource(vertexShader, 1, &vertexText, nullptr);
        glShaderSource(fragmentShader, 1, &fragmentText, nullptr);
        glCompileShader(vertexShader);
        glCompileShader(fragmentShader);
        program = glCreateProgram();
    }
    if (program == 0) {
        // Nothing to build into: the program is left empty, as for a source that is missing.
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        Print(ConsoleLine::ShaderNotCreated, {shaderName});
        return;
    }
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);

    // The three logs are printed on every build, whether or not anything failed; compile and link
    // status are not queried. An empty log prints an empty line.
    GLchar log[512];
    log[0] = '\0';
    glGetShaderInfoLog(vertexShader, sizeof log, nullptr, log);
    Print(ConsoleLine::VertexShaderLog, {log});
    log[0] = '\0';
    glGetShaderInfoLog(fragmentShader, sizeof log, nullptr, log);
    Print(ConsoleLine::FragmentShaderLog, {log});
    log[0] = '\0';
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    Print(ConsoleLine::ProgramLog, {log});

    pvLocation = glGetUniformLocation(program, "PV");
    modelMatLocation = glGetUniformLocation(program, "ModelMat");

    // The shader objects stay attached; GL frees them together with the program.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    // What the build raised is the logs' to tell (a program that did not link raises an error
    // when its uniforms are looked up): the error flags are left clean for the uploads that read
    // them after it.
    DiscardGlErrors();
}

void Shader::Use() const {
    if (program != 0) {
        glUseProgram(program);
    }
}
