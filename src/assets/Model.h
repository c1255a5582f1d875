#pragma once
// A textured triangle mesh on the GPU: one vertex array object and one vertex buffer per animation
// frame, every frame uploaded once at load time. Animation switches which frame buffer the vertex
// array reads from; nothing is uploaded or interpolated while the program runs. Models are built
// by the ModelCache, which owns them for the life of the process.
//
// Vertex format of every frame: x y z u v as 32-bit floats (20 bytes), non-indexed triangles.

#include "assets/VertexFrame.h"
#include "render/Gl.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Texture;

class Model {
public:
    using Frame = VertexFrame;

    // Builds the Model for an asset path (its construction; only ModelCache::Get calls it).
    void Load(const std::string& assetPath);
    // Loaders: they fill pendingFrames, set texture through the texture cache, may set the base
    // transform, report their own failures on standard output and always return normally.
    void LoadOBJ(const std::string& fullPath);
    void LoadMD2(const std::string& fullPath);

    // Selects the frame for the next draw and points attributes 0 (position) and 1 (texture
    // coordinate) at its buffer, leaving the vertex array bound. An animation the Model lacks
    // shows frame 0 of its first animation; a counter past the end shows frame 0 of that
    // animation. Returns false, binding nothing, when the Model has no frames at all.
    bool BindFrame(const std::string& animationName, const std::uint32_t& frameCounter);
    // Frames in the named animation; 0 when there is no such animation.
    std::uint32_t FrameCount(const std::string& animationName) const;

    GLuint currentVbo = 0; // the buffer chosen by the last BindFrame
    // Made by Load for every OBJ or MD2 path, also when its loader failed; stays 0 for a path of
    // any other type, which is never drawn.
    GLuint vao = 0;
    // Frame buffers per animation name, in frame order. Keys are ordered byte-wise, so the first
    // animation is the one with the smallest name.
    std::map<std::string, std::vector<GLuint>> animations;
    Texture* texture = nullptr; // not owned: the texture cache owns every Texture
    float scale = 1.0f;         // base transform, read by Renderable::GetModelMatrix
    float rotationX = 0.0f;     // radians
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    std::string path; // the asset path it was requested with: the cache key
    // Staging table filled by a loader and emptied by the upload: decoded data never outlives Load.
    std::map<std::string, std::vector<Frame>> pendingFrames;
    std::int32_t vertexCount = 0; // vertices in one frame
};
