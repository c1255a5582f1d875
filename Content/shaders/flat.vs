#version 330 core
// Screen pass: the quad's positions are already in normalised device coordinates.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;

out vec2 uv;

void main() {
    uv = texCoord;
    gl_Position = vec4(position, 1.0);
}
