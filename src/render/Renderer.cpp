#include "render/Renderer.h"

#include "assets/Model.h"
#include "assets/Texture.h"
#include "camera/Camera.h"
#include "core/Console.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "render/ClearColour.h"
#include "render/SceneTarget.h"
#include "render/Shader.h"
#include "world/Renderable.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/type_ptr.hpp>

Renderer::Renderer() : target(new SceneTarget()) {}

bool Renderer::Init(GLADloadfunc loadEntryPoint) {
    if (gladLoadGL(loadEntryPoint != nullptr ? loadEntryPoint : glfwGetProcAddress) == 0) {
        Print(ConsoleLine::GlEntryPointsNotLoaded);
        return false;
    }

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glClearColor(ClearColour[0], ClearColour[1], ClearColour[2], 1.0f);
    glViewport(0, 0, Width, Height);

    glGenFramebuffers(1, &target->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);

    glGenTextures(1, &target->colourTexture);
    glBindTexture(GL_TEXTURE_2D, target->colourTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, Width, Height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           target->colourTexture, 0);

    glGenRenderbuffers(1, &target->depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Width, Height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              target->depthStencil);

    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Drawing goes on: the picture will be wrong or empty, but the program keeps running.
        Print(ConsoleLine::OffscreenTargetIncomplete);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    target->sceneShader = EngineHolder::Instance().engine->shaderCache.Get("fullbright");
    return true;
}

void Renderer::CreateScreenQuad() {
    screenShader = EngineHolder::Instance().engine->shaderCache.Get("flat");
    screenShader->Use();

    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadVertices, quadVertices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
}

void Renderer::DrawScene() {
    const Level& level = EngineHolder::Instance().engine->level;
    const Shader& shader = *target->sceneShader;

    glEnable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    shader.Use();

    // Before the Level is built there is no camera and nothing to draw: the frame is the clear
    // colour.
    if (level.camera != nullptr) {
        const glm::mat4 pv = level.camera->projection * level.camera->view;
        glUniformMatrix4fv(shader.pvLocation, 1, GL_FALSE, glm::value_ptr(pv));

        for (const Renderable* renderable : level.renderables) {
            Model& model = *renderable->model;
            const glm::mat4 modelMatrix = renderable->GetModelMatrix();
            glUniformMatrix4fv(shader.modelMatLocation, 1, GL_FALSE, glm::value_ptr(modelMatrix));
            // A Model with no frames (its file was missing or rejected) binds nothing and is not
            // drawn; the rest of the frame goes on.
            if (!model.BindFrame(renderable->currentAnimation, renderable->currentFrame)) {
                continue;
            }
            glBindTexture(GL_TEXTURE_2D, model.texture != nullptr ? model.texture->id : 0);
            glDrawArrays(GL_TRIANGLES, 0, model.vertexCount);
        }
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
}

void Renderer::DrawScreen() {
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, target->colourTexture);
    screenShader->Use();
    glBindVertexArray(quadVao);
    // No clear first: the quad covers every pixel of the viewport.
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glfwSwapBuffers(window);
}
