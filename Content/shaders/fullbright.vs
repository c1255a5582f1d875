#version 330 core
// Scene pass: model-space positions placed by PV * ModelMat; no lighting.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;

uniform mat4 PV;
uniform mat4 ModelMat;

out vec2 uv;

void main() {
    uv = texCoord;
    gl_Position = PV * ModelMat * vec4(position, 1.0);
}
