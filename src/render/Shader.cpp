#include "render/Shader.h"

#include "core/Console.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/FileBytes.h"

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
    name.clear();
    const ContentPaths& content = EngineHolder::Instance().engine->content;
    const std::string vertexPath = content.FullPath("shaders/" + shaderName + ".vs");
    const std::string fragmentPath = content.FullPath("shaders/" + shaderName + ".fs");

    // Each source is read whole, with a NUL after its last byte: GL sees the text up to its first
    // NUL.
    FileBytes vertexSource;
    FileBytes fragmentSource;
    bool readable = true;
    for (const auto& [path, source] :
         {std::pair{&vertexPath, &vertexSource}, std::pair{&fragmentPath, &fragmentSource}}) {
        if (!ReadContentFile(*source, *path, ConsoleLine::ShaderSourceUnreadable,
                             {*path, shaderName})) {
            readable = false;
        }
    }
    if (!readable) {
        // program stays 0: Use() skips it and the pass draws with whatever program was current.
        name = shaderName;
        return;
    }

    const GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    std::string vertexStorage;
    std::string fragmentStorage;
    const GLchar* vertexText = PlatformSource(vertexSource.Data(), vertexStorage);
    const GLchar* fragmentText = PlatformSource(fragmentSource.Data(), fragmentStorage);
    glShaderSource(vertexShader, 1, &vertexText, nullptr);
    glShaderSource(fragmentShader, 1, &fragmentText, nullptr);
    glCompileShader(vertexShader);
    glCompileShader(fragmentShader);

    program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);

    // The three logs are printed on every load, whether or not anything failed; compile and link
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

    name = shaderName;
}

void Shader::Use() const {
    if (program != 0) {
        glUseProgram(program);
    }
}
