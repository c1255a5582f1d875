#version 330 core
// Screen pass: copies the offscreen colour texture (unit 0) to the window.
in vec2 uv;

uniform sampler2D scene;

out vec4 colour;

void main() {
    colour = vec4(texture(scene, uv).rgb, 1.0);
}
