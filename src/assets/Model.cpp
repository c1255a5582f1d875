#include "assets/Model.h"

#include "assets/Md2File.h"
#include "assets/ObjFile.h"
#include "assets/TextureCache.h"
#include "core/Console.h"
#include "core/ContentPaths.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/FileBytes.h"

#include <algorithm>
#include <string_view>

void Model::Load(const std::string& assetPath) {
    *this = Model{};
    const std::string fullPath = EngineHolder::Instance().engine->content.FullPath(assetPath);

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

    // Upload, also after a loader failure: the vertex array exists even when no frame does.
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    for (const auto& [name, frames] : pendingFrames) {
        if (!frames.empty()) { // every animation keeps at least one buffer
            animations[name];
        }
    }
    for (auto& [name, frames] : pendingFrames) {
        if (frames.empty()) {
            continue;
        }
        std::vector<GLuint>& buffers = animations[name];
        buffers.reserve(frames.size());
        for (Frame& frame : frames) {
            GLuint buffer = 0;
            glGenBuffers(1, &buffer);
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

    // A Model without frames keeps currentVbo 0 and binds nothing; BindFrame refuses to draw it.
    if (!animations.empty()) {
        currentVbo = animations.begin()->second.front();
    }
    glBindBuffer(GL_ARRAY_BUFFER, currentVbo);
    glBindVertexArray(0);
    path = assetPath;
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
    {
        FileBytes bytes;
        if (!ReadContentFile(bytes, fullPath, ConsoleLine::ModelFileNotFound, {fullPath})) {
            return;
        }
        ObjFile file = ObjFile::Decode(bytes.View());
        if (file.error != ObjError::None) {
            Print(LineOf(file.error), {fullPath});
            return;
        }
        // Skipped lines are told once per file: how many, and the first with its reason.
        if (!file.skipped.empty()) {
            const ObjFile::SkippedLine& first = file.skipped.front();
            const std::string line = std::to_string(first.line);
            const std::string_view reason = ObjFile::Describe(first.reason);
            if (file.skipped.size() == 1) {
                Print(ConsoleLine::ObjLineSkipped, {fullPath, line, reason});
            } else {
                Print(ConsoleLine::ObjLinesSkipped,
                      {fullPath, std::to_string(file.skipped.size()), line, reason});
            }
        }
        // A file without faces still gives "none" its one, empty, frame.
        pendingFrames["none"].push_back(std::move(file.vertices));
    }
    // Every OBJ model is the level and wears the level's texture, whatever its own materials say.
    texture = EngineHolder::Instance().engine->textureCache.Get("models/level/0.png");
}

void Model::LoadMD2(const std::string& fullPath) {
    Md2File file;
    {
        FileBytes bytes;
        if (!ReadContentFile(bytes, fullPath, ConsoleLine::ModelFileNotFound, {fullPath})) {
            return;
        }
        file = Md2File::Decode(bytes.View());
    }
    if (file.error != Md2Error::None) {
        Print(LineOf(file.error), {fullPath});
    }
    if (!file.headerAccepted) {
        return; // nothing else was read: the base transform stays as it was
    }

    pendingFrames = std::move(file.animations);
    // A file with no skins (or a rejected one) has no texture; the renderer then binds 0. The skin
    // is a path the file names, from wherever the file came: it is only followed inside Content/.
    if (file.hasSkin) {
        if (ContentPaths::StaysInside(file.firstSkin)) {
            texture = EngineHolder::Instance().engine->textureCache.Get(file.firstSkin);
        } else {
            Print(ConsoleLine::Md2SkinOutsideContent, {fullPath, file.firstSkin});
        }
    }
    // The file's z axis is up; turning it onto the engine's y axis is the model's base rotation.
    scale = 0.1f;
    rotationX = -1.5707964f;
    rotationY = 0.0f;
    rotationZ = 0.0f;
}
