#include "render/Shader.h"

#include "core/Engine.h"
#include "core/EngineHolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Reads a whole source file as one NUL-terminated string. Returns false when the file cannot be
// opened or read. The size is asked of the file system: a directory opens as a stream too, and a
// seek to its end answers with the largest offset there is.
bool ReadSource(const std::string& path, std::vector<char>& text) {
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    if (sizeError) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    text.assign(static_cast<std::size_t>(size) + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(size));
    return file.gcount() == static_cast<std::streamsize>(size);
}

} // namespace

void Shader::Load(const std::string& shaderName) {
    name.clear();
    const ContentPaths& content = EngineHolder::Instance().engine->content;
    const std::string vertexPath = content.FullPath("shaders/" + shaderName + ".vs");
    const std::string fragmentPath = content.FullPath("shaders/" + shaderName + ".fs");

    std::vector<char> vertexSource;
    std::vector<char> fragmentSource;
    bool readable = true;
    for (const auto& [path, source] :
         {std::pair{&vertexPath, &vertexSource}, std::pair{&fragmentPath, &fragmentSource}}) {
        if (!ReadSource(*path, *source)) {
            std::printf("Shader source %s could not be read; the program \"%s\" is left empty.\n",
                        path->c_str(), shaderName.c_str());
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
    const GLchar* vertexText = vertexSource.data();
    const GLchar* fragmentText = fragmentSource.data();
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
    std::printf("%s\n", log);
    log[0] = '\0';
    glGetShaderInfoLog(fragmentShader, sizeof log, nullptr, log);
    std::printf("%s\n", log);
    log[0] = '\0';
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    std::printf("%s\n", log);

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
