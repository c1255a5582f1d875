#pragma once
// One linked GLSL program built from "shaders/<name>.vs" and "shaders/<name>.fs" in the content
// directory, with the locations of the two matrix uniforms the renderer feeds. Built once by the
// ShaderCache and never destroyed.

#include "render/Gl.h"

#include <string>

class Shader {
public:
    // Builds the Shader (its construction): the load step reads both sources (from the start-up's
    // preload, or there and then), then Build. Needs a current GL context with its entry points
    // loaded and the content directory resolved.
    void Load(const std::string& shaderName);
    // The GL step: compiles both sources, links them and looks the two uniforms up, printing the
    // three logs. The sources are NUL-terminated. Objects GL gives no name for leave the program 0,
    // with a line saying so.
    void Build(const std::string& shaderName, const char* vertexSource, const char* fragmentSource);

    // Makes the program current; a Shader whose program is 0 (its sources were missing) does
    // nothing, so the pass runs with whatever program was current.
    void Use() const;

    GLuint program = 0;
    GLint pvLocation = -1;       // uniform "PV"; -1 when the program has no such active uniform
    GLint modelMatLocation = -1; // uniform "ModelMat"; -1 likewise
    std::string name;            // set as the last step of Load()
};
