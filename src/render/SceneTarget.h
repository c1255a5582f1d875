#pragma once
// The offscreen render target of the scene pass: an 800x600 colour texture (sampled by the screen
// pass) and a depth-stencil renderbuffer on one framebuffer. Owned by the Renderer.

#include "render/Gl.h"

class Shader;

struct SceneTarget {
    GLuint framebuffer = 0;
    GLuint depthStencil = 0;       // GL_DEPTH24_STENCIL8 renderbuffer
    GLuint colourTexture = 0;      // GL_RGB, linear filtering, no mipmaps
    Shader* sceneShader = nullptr; // "fullbright"; not owned (the ShaderCache owns it)
};
