#include "assets/Model.h"

#include "assets/Md2File.h"
#include "assets/ObjFile.h"
#include "assets/ScenePreload.h"
#include "assets/TextureCache.h"
#include "core/Console.h"
#include "core/ContentPaths.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/SceneFiles.h"
#include "render/GlErrors.h"

#include <string_view>

void Model::Load(const std::string& assetPath) {
    Build(assetPath, nullptr);
}

void Model::LoadAgain() {
    const std::string assetPath = path; // a copy: Build empties the record first
    Build(assetPath, texture);
}

void Model::Build(const std::string& assetPath, Texture* wearing) {
    *this = Model{};
    Engine& engine = *EngineHolder::Instance().engine;
    const std::string fullPath = engine.content.FullPath(assetPath);

    // The extension runs from the last "." of the full path, directories included. A path without
    // any "." has no extension and is reported like any other unsupported type.
    const std::size_t dot = fullPath.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : fullPath.substr(dot);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (extension == ".obj") {
        LoadOBJ(fullPath);
    } else if (extension == ".md2") {
        LoadMD2(fullPath);
    } else {
        // The line's own "." is followed by the extension's.
        Print(ConsoleLine::ModelTypeUnsupported, {extension});
        return;
    }

    if (pendingTexture.has_value()) {
        texture = wearing != nullptr ? wearing : engine.textureCache.Get(*pendingTexture);
        pendingTexture.reset();
    }
    // Also after a loader failure: the vertex array exists even when no frame does.
    Upload(fullPath);
    path = assetPath;
}

void Model::Upload(const std::string& fullPath) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    GLuint refusedName = vao; // 0 once GL gave no name
    for (auto& [name, frames] : pendingFrames) {
        // Every animation keeps at least one buffer.
        if (frames.empty() || refusedName == 0) {
            continue;
        }
        std::vector<GLuint>& buffers = animations[name];
        buffers.reserve(frames.size());
        for (Frame& frame : frames) {
            GLuint buffer = 0;
            glGenBuffers(1, &buffer);
            if (buffer == 0) {
                refusedName = 0;
                break;
            }
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.size() * sizeof(float)),
                         frame.data(), GL_STATIC_DRAW);
            buffers.push_back(buffer);
            vertexCount = static_cast<std::int32_t>(frame.size() / 5);
            // Each frame is released as soon as GL holds its copy, not at the end: the memory,
            // already paged in, then serves the driver's next copies and the next model's frames
            // instead of fresh pages.
            Frame().swap(frame);
        }
    }
    pendingFrames.clear();

    const GLenum error = TakeGlError();
    if (refusedName == 0 || error != GL_NO_ERROR) {
        // What GL does hold of the frames would never be drawn: it is given back.
        for (const auto& [name, buffers] : animations) {
            glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        }
        animations.clear();
        vertexCount = 0;
        Print(ConsoleLine::ModelNotUploaded, {fullPath, GlRefusal(refusedName, error)});
    }

    // A Model without frames keeps currentVbo 0 and binds nothing; BindFrame refuses to draw it.
    if (!animations.empty()) {
        currentVbo = animations.begin()->second.front();
    }
    glBindBuffer(GL_ARRAY_BUFFER, currentVbo);
    glBindVertexArray(0);
}

bool Model::BindFrame(const std::string& animationName, const std::uint32_t& frameCounter) {
    if (animations.empty()) {
        return false;
    }
    const auto found = animations.find(animationName);
    if (found == animations.end()) {
        currentVbo = animations.begin()->second.front();
    } else {
        const std::vector<GLuint>& frames = found->second;
        currentVbo = frameCounter < frames.size() ? frames[frameCounter] : frames.front();
    }

    // The vertex array records the buffer bound when the attribute pointers are set, which is how
    // frames switch: re-pointing both attributes is the whole cost of an animation step.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, currentVbo);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    return true;
}

std::uint32_t Model::FrameCount(const std::string& animationName) const {
    const auto found = animations.find(animationName);
    return found == animations.end() ? 0 : static_cast<std::uint32_t>(found->second.size());
}

void Model::LoadOBJ(const std::string& fullPath) {
    DecodedFile<ObjFile> file = TakeFile<ObjFile>(fullPath);
    if (!file.Report(fullPath, ConsoleLine::ModelFileNotFound, {fullPath})) {
        return;
    }
    ObjFile& mesh = file.decoded;
    if (mesh.error != ObjError::None) {
        Print(LineOf(mesh.error), {fullPath});
        return;
    }
    // Skipped lines are told once per file: how many, and the first with its reason.
    if (!mesh.skipped.empty()) {
        const ObjFile::SkippedLine& first = mesh.skipped.front();
        const std::string line = std::to_string(first.line);
        const std::string_view reason = ObjFile::Describe(first.reason);
        if (mesh.skipped.size() == 1) {
            Print(ConsoleLine::ObjLineSkipped, {fullPath, line, reason});
        } else {
            Print(ConsoleLine::ObjLinesSkipped,
                  {fullPath, std::to_string(mesh.skipped.size()), line, reason});
        }
    }
    // A file without faces still gives "none" its one, empty, frame.
    pendingFrames["none"].push_back(std::move(mesh.vertices));
    // Every OBJ model is the level and wears the level's texture, whatever its own materials say.
    pendingTexture = std::string(SceneFiles::LevelMesh.texture);
}

void Model::LoadMD2(const std::string& fullPath) {
    DecodedFile<Md2File> file = TakeFile<Md2File>(fullPath);
    if (!file.Report(fullPath, ConsoleLine::ModelFileNotFound, {fullPath})) {
        return;
    }
    Md2File& md2 = file.decoded;
    if (md2.error != Md2Error::None) {
        Print(LineOf(md2.error), {fullPath});
    }
    if (!md2.headerAccepted) {
        return; // nothing else was read: the base transform stays as it was
    }

    pendingFrames = std::move(md2.animations);
    // A file with no skins (or a rejected one) has no texture; the renderer then binds 0. The skin
    // is a path the file names, from wherever the file came: it is only followed inside Content/.
    if (md2.hasSkin) {
        if (ContentPaths::StaysInside(md2.firstSkin)) {
            pendingTexture = md2.firstSkin;
        } else {
            Print(ConsoleLine::Md2SkinOutsideContent, {fullPath, md2.firstSkin});
        }
    }
    // The file's z axis is up; turning it onto the engine's y axis is the model's base rotation.
    scale = 0.1f;
    rotationX = -1.5707964f;
    rotationY = 0.0f;
    rotationZ = 0.0f;
}
