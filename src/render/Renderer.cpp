#include "render/Renderer.h"

#include "assets/Model.h"
#include "assets/Texture.h"
#include "camera/Camera.h"
#include "core/Console.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/SceneFiles.h"
#include "render/ClearColour.h"
#include "render/GlErrors.h"
#include "render/SceneTarget.h"
#include "render/Shader.h"
#include "world/Renderable.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstdint>

Renderer::Renderer() : target(new SceneTarget()) {}

bool Renderer::SetUp(GLADloadfunc loadEntryPoint) {
    if (!Init(loadEntryPoint)) {
        return false;
    }
    CreateScreenQuad();
    return true;
}

bool Renderer::Init(GLADloadfunc loadEntryPoint) {
    if (gladLoadGL(loadEntryPoint != nullptr ? loadEntryPoint : glfwGetProcAddress) == 0) {
        Print(ConsoleLine::GlEntryPointsNotLoaded);
        return false;
    }

    // Textures are decoded within what the driver holds, and never beyond the decoders' default,
    // whose pixel buffer is already a gigabyte.
    GLint largestSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestSide);
    textureLimits = {};
    if (largestSide > 0) {
        textureLimits.maxSide =
            std::min(static_cast<std::uint32_t>(largestSide), textureLimits.maxSide);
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

    // A name GL did not give or storage it could not have leaves the target unusable as surely as
    // an attachment GL calls incomplete (framebuffer 0 is the window's, which is complete).
    const bool named =
        target->framebuffer != 0 && target->colourTexture != 0 && target->depthStencil != 0;
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!named || TakeGlError() != GL_NO_ERROR || !complete) {
        // Drawing goes on: the picture will be wrong or empty, but the program keeps running.
        Print(ConsoleLine::OffscreenTargetIncomplete);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    target->sceneShader =
        EngineHolder::Instance().engine->shaderCache.Get(std::string(SceneFiles::SceneShader));
    return true;
}

void Renderer::CreateScreenQuad() {
    screenShader =
        EngineHolder::Instance().engine->shaderCache.Get(std::string(SceneFiles::ScreenShader));
    screenShader->Use();
    DiscardGlErrors();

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
    if (quadVao == 0 || quadVbo == 0 || TakeGlError() != GL_NO_ERROR) {
        Print(ConsoleLine::ScreenQuadNotCreated);
    }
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
