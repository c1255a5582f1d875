#pragma once
// Draws each frame in two passes: the scene into an offscreen 800x600 target, then that target's
// colour texture onto the window through a full-screen quad, and presents. Created with the Engine;
// Display::Open() stores the window and runs Init() and CreateScreenQuad(); the frame loop calls
// DrawScene() and DrawScreen() once per frame.

#include "assets/DecodeLimits.h"
#include "render/Gl.h"

struct GLFWwindow;
class Shader;
struct SceneTarget;

class Renderer {
public:
    // The window, the offscreen target, the viewport and the camera's aspect ratio all share this
    // fixed size; the window cannot be resized.
    static constexpr int Width = 800;
    static constexpr int Height = 600;

    Renderer();

    // Everything the window's context needs before the scene loads: Init, then CreateScreenQuad.
    // Returns what Init returned.
    bool SetUp(GLADloadfunc loadEntryPoint = nullptr);
    // Loads the GL entry points and sets the fixed GL state, the texture limits and the offscreen
    // target. Returns false only when the entry points could not be loaded; a target GL does not
    // complete is reported and drawing goes on. The entry points are resolved through the window
    // library unless a test hands in its own loader (null means the window library's): every GL
    // call the program makes goes through the table that loader fills.
    bool Init(GLADloadfunc loadEntryPoint = nullptr);
    // Builds the screen pass's program and quad, leaving no vertex array bound; a quad GL does not
    // give its objects is reported and drawing goes on.
    void CreateScreenQuad();
    void DrawScene();
    void DrawScreen();

    SceneTarget* target;          // owned, never freed
    GLFWwindow* window = nullptr; // the one window; stored by Display::Open()
    GLuint quadVbo = 0;
    GLuint quadVao = 0;
    // Two counter-clockwise triangles covering the window, x y z u v each; (0, 0) in texture space
    // is the window's bottom-left corner.
    float quadVertices[30] = {
        1.0f,  -1.0f, 0.0f, 1.0f, 0.0f, //
        -1.0f, 1.0f,  0.0f, 0.0f, 1.0f, //
        -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, //
        -1.0f, 1.0f,  0.0f, 0.0f, 1.0f, //
        1.0f,  -1.0f, 0.0f, 1.0f, 0.0f, //
        1.0f,  1.0f,  0.0f, 1.0f, 1.0f, //
    };
    Shader* screenShader = nullptr; // "flat"; not owned (the ShaderCache owns it)
    // The largest image side the driver holds (GL_MAX_TEXTURE_SIZE, at most the decoders'
    // default), read by Init: the texture loader decodes within it.
    DecodeLimits textureLimits;
};
