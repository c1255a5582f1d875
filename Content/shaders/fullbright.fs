#version 330 core
// Scene pass: the model's texture on unit 0, unlit.
in vec2 uv;

uniform sampler2D diffuse;

out vec4 colour;

void main() {
    colour = texture(diffuse, uv);
}
