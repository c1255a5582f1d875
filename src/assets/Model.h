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
#include <optional>
#include <string>
#include <vector>

class Texture;

class Model {
public:
    using Frame = VertexFrame;

    // Builds the Model for an asset path (its construction; only ModelCache::Get calls it): the
    // load step of the file's type, then the texture it wears from the texture cache, then the
    // upload.
    void Load(const std::string& assetPath);
    // Load again, in place, for a context that lost the Model's GL objects: the same file and the
    // same Texture record (which the texture cache loads again itself), so that asking for a
    // texture no cache entry keeps (an unsupported type) adds no record on every restore.
    void LoadAgain();
    // The load steps, which call no GL: each takes its file read and decoded (from the start-up's
    // preload, or reading it there and then), prints what the file owes, fills pendingFrames and
    // pendingTexture and may set the base transform. They always return normally.
    void LoadOBJ(const std::string& fullPath);
    void LoadMD2(const std::string& fullPath);
    // The upload step, the only one that calls GL: the vertex array, then a buffer for every frame
    // of pendingFrames in animation-name order (4 bytes per float), which it empties. A vertex
    // array or buffer GL gives no name for, or an error GL raises on the way, is told with the
    // file's path and leaves the Model without frames.
    void Upload(const std::string& fullPath);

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
    // Staging table filled by a load step and emptied by the upload: decoded data never outlives
    // Load.
    std::map<std::string, std::vector<Frame>> pendingFrames;
    // The asset path of the texture the file wears, as the load step found it; none for a file
    // that names none or could not be read. Load hands it to the texture cache and clears it.
    std::optional<std::string> pendingTexture;
    std::int32_t vertexCount = 0; // vertices in one frame

private:
    // Load, wearing `wearing` instead of asking the texture cache when it is not null.
    void Build(const std::string& assetPath, Texture* wearing);
};
