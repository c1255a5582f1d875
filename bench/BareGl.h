#pragma once
// The bare-GL floor that the engine's frame and start-up are measured against: the same two
// passes (scene into an 800x600 offscreen target, then a full-screen quad to the window) over the
// same vertex buffers and textures, with every binding prepared once and nothing else per frame.
// Header-only so that the frame benchmark and the start-up probe draw with the same code.

#include "render/Gl.h"

#include <GLFW/glfw3.h>

#include <vector>

namespace bench {

// One draw of the scene pass, with everything it needs already resolved.
struct FloorDraw {
    GLuint vao = 0; // attributes 0 and 1 point at one frame buffer, set up once
    GLuint texture = 0;
    GLsizei vertexCount = 0;
    float modelMatrix[16] = {};
};

struct FloorScene {
    GLFWwindow* window = nullptr;
    GLuint framebuffer = 0;
    GLuint colourTexture = 0;
    GLuint sceneProgram = 0;
    GLint pvLocation = -1;
    GLint modelMatLocation = -1;
    GLuint screenProgram = 0;
    GLuint quadVao = 0;
    float pv[16] = {};
    std::vector<FloorDraw> draws;
};

// A vertex array whose two attributes read x y z u v from `buffer`, as every model frame lays
// them out.
inline GLuint FloorVertexArray(GLuint buffer) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    return vao;
}

// One frame of the floor, presented.
inline void DrawFloorFrame(const FloorScene& scene) {
    glEnable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(scene.sceneProgram);
    glUniformMatrix4fv(scene.pvLocation, 1, GL_FALSE, scene.pv);
    for (const FloorDraw& draw : scene.draws) {
        glUniformMatrix4fv(scene.modelMatLocation, 1, GL_FALSE, draw.modelMatrix);
        glBindVertexArray(draw.vao);
        glBindTexture(GL_TEXTURE_2D, draw.texture);
        glDrawArrays(GL_TRIANGLES, 0, draw.vertexCount);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, scene.colourTexture);
    glUseProgram(scene.screenProgram);
    glBindVertexArray(scene.quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glfwSwapBuffers(scene.window);
}

} // namespace bench
