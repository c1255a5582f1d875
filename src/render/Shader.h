#pragma once
// One linked GLSL program built from "shaders/<name>.vs" and "shaders/<name>.fs" in the content
// directory, with the locations of the two matrix uniforms the renderer feeds. Built once by the
// ShaderCache and never destroyed.

#include "render/Gl.h"

#include <string>

class Shader {
public:
    // Builds the program (the Shader's construction). Needs a current GL context with its entry
    // points loaded and the content directory resolved.
    void Load(const std::string& shaderName);

    // Makes the program current; a Shader whose program is 0 (its sources were missing) does
    // nothing, so the pass runs with whatever program was current.
    void Use() const;

    GLuint program = 0;
    GLint pvLocation = -1;       // uniform "PV"; -1 when the program has no such active uniform
    GLint modelMatLocation = -1; // uniform "ModelMat"; -1 likewise
    std::string name;            // set as the last step of Load()
};
